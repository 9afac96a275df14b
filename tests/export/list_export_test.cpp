/*
 * Tests exporting song rows, whose titles arrive in GBK, as M3U8, CSV or TSV text in UTF-8. It
 * checks exact outputs for edge cases. It runs a round trip through small strict readers written
 * here, which must return every row as the test predicts. It also checks the choice of format from
 * a file name.
 */
#include "export/list_export.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk.h"

namespace {

using Fields = std::array<std::string, 2>;

const std::string kBom = "\xEF\xBB\xBF";
// Every CSV export starts with this line, BOM included and ended by CRLF, even when there are no
// rows.
const std::string kCsvHeader = "\xEF\xBB\xBF歌曲名/歌手,歌曲地址\r\n";
// "晴天-周杰伦" in GBK.
const Text kGbkTitle = "\xC7\xE7\xCC\xEC-\xD6\xDC\xBD\xDC\xC2\xD7";

TEST(ListExport, Formats) {
  struct Case {
    const char* name;
    ExportFormat format;
    std::vector<SongRow> rows;
    std::string expected;
  };
  // In all formats each CR, LF and tab becomes one space, so CRLF turns into two. M3U8 leaves out
  // a song whose address is empty, only line breaks, or opens with a #EXT tag after any blanks or
  // tabs; a '#' later in the address stays. CSV quotes a field holding a comma or quote and
  // doubles each quote. A field starting with =, +, - or @, even after a leading tab or CR, gets
  // an apostrophe in front, but a leading space prevents it.
  const Case cases[] = {
      {"m3u8 empty list", ExportFormat::kM3u8, {}, "#EXTM3U\n"},
      {"m3u8 GBK title to UTF-8",
       ExportFormat::kM3u8,
       {{kGbkTitle, "http://x/1.mp3"}},
       "#EXTM3U\n#EXTINF:-1,晴天-周杰伦\nhttp://x/1.mp3\n"},
      {"m3u8 line breaks become spaces",
       ExportFormat::kM3u8,
       {{"a\r\nb\rc\nd-e", "http://x/\n1.mp3"}, {"f-g", "http://x/2.mp3\r"}},
       "#EXTM3U\n#EXTINF:-1,a  b c d-e\nhttp://x/ 1.mp3\n#EXTINF:-1,f-g\nhttp://x/2.mp3 \n"},
      {"m3u8 commas and quotes stay, a tab becomes a space",
       ExportFormat::kM3u8,
       {{"a, \"b\"\tc-d", "u"}},
       "#EXTM3U\n#EXTINF:-1,a, \"b\" c-d\nu\n"},
      {"m3u8 leaves out a song with a blank address or one that starts a tag",
       ExportFormat::kM3u8,
       {{"a-1", ""},
        {"b-2", "#EXTINF:-1,forged"},
        {"c-3", " \t#EXT-X-KEY:METHOD=NONE"},
        {"d-4", "\r\n"},
        {"e-5", "http://x/5.mp3#t=10"}},
       "#EXTM3U\n#EXTINF:-1,e-5\nhttp://x/5.mp3#t=10\n"},
      {"csv empty list is the header", ExportFormat::kCsv, {}, kCsvHeader},
      {"csv GBK title to UTF-8, no quotes needed",
       ExportFormat::kCsv,
       {{kGbkTitle, "http://x/1.mp3"}},
       kCsvHeader + "晴天-周杰伦,http://x/1.mp3\r\n"},
      {"csv comma quotes the field",
       ExportFormat::kCsv,
       {{"Hello, World-X", "http://x/a,b"}},
       kCsvHeader + "\"Hello, World-X\",\"http://x/a,b\"\r\n"},
      {"csv quotes doubled",
       ExportFormat::kCsv,
       {{"say \"hi\"-X", "\""}},
       kCsvHeader + "\"say \"\"hi\"\"-X\",\"\"\"\"\r\n"},
      {"csv line breaks become spaces",
       ExportFormat::kCsv,
       {{"a\r\nb-X", "u\n"}, {"c\rd-Y", "v"}},
       kCsvHeader + "a  b-X,u \r\nc d-Y,v\r\n"},
      {"csv tab and spaces need no quotes",
       ExportFormat::kCsv,
       {{" a\tb-X ", "u"}},
       kCsvHeader + " a b-X ,u\r\n"},
      {"csv formula starts get an apostrophe",
       ExportFormat::kCsv,
       {{"=1+2-X", "+u"}, {"-a-b", "@SUM(1)"}, {"\t=x-Y", "\r=y"}, {"a=b-Z", " =c"}},
       kCsvHeader + "'=1+2-X,'+u\r\n'-a-b,'@SUM(1)\r\n' =x-Y,' =y\r\na=b-Z, =c\r\n"},
      {"csv empty fields", ExportFormat::kCsv, {{"", ""}}, kCsvHeader + ",\r\n"},
      {"tsv empty list is empty", ExportFormat::kTsv, {}, ""},
      {"tsv GBK title to UTF-8",
       ExportFormat::kTsv,
       {{kGbkTitle, "http://x/1.mp3"}, {"a-b", "u"}},
       "晴天-周杰伦\thttp://x/1.mp3\na-b\tu\n"},
      {"tsv tabs and line breaks become spaces",
       ExportFormat::kTsv,
       {{"a\tb\r\nc-d", "u\tv\rw\n"}},
       "a b  c-d\tu v w \n"},
      {"tsv commas and quotes stay unquoted",
       ExportFormat::kTsv,
       {{"a, \"b\"-c", "\""}},
       "a, \"b\"-c\t\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatList(c.rows, c.format), c.expected) << "case: " << c.name;
  }
}

// The records of an RFC 4180 text, every one ended by CRLF; nullopt where
// the text breaks the grammar.
std::optional<std::vector<std::vector<std::string>>> readCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::size_t at = 0;
  // Each pass reads one field and then what follows it: a comma continues the record, CRLF ends
  // it.
  while (at < text.size()) {
    std::string field;
    if (text[at] == '"') {
      // Within quotes a doubled quote stands for one quote and a lone one closes the field, so
      // commas and line breaks inside are kept.
      for (++at;; ++at) {
        if (at == text.size()) return std::nullopt;  // no closing quote
        if (text[at] != '"') {
          field += text[at];
        } else if (text.substr(at, 2) == "\"\"") {
          field += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    } else {
      // An unquoted field runs up to the next comma, CR or LF; find_first_of returning `at` means
      // the current byte is one of them.
      for (; at < text.size() && text.find_first_of(",\r\n", at) != at; ++at) {
        if (text[at] == '"') return std::nullopt;  // a quote in an unquoted field
        field += text[at];
      }
    }
    record.push_back(std::move(field));
    // substr clamps at the end of the text, so these checks need no bounds test when the last
    // field ends the text.
    if (text.substr(at, 1) == ",") {
      ++at;
    } else if (text.substr(at, 2) == "\r\n") {
      at += 2;
      records.push_back(std::move(record));
      // A moved-from vector is valid but unspecified, so it is cleared before the next record.
      record.clear();
    } else {
      return std::nullopt;  // a bare CR or LF, or text after a closing quote
    }
  }
  // Reached with fields pending only when the text ends right after a comma; an empty text yields
  // no records at all.
  if (!record.empty()) return std::nullopt;  // the last record has no line end
  return records;
}

// The text's lines, each ended by LF; nullopt if the last one is not.
std::optional<std::vector<std::string_view>> readLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // CRs stay inside the lines, and an empty text gives an empty list.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == text.npos) return std::nullopt;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The songs of an M3U8 playlist as a player pairs its lines.
std::optional<std::vector<Fields>> readM3u8(std::string_view text) {
  const auto lines = readLines(text);
  // Past the #EXTM3U line, lines come in pairs of entry and address, so a valid count is odd and i
  // + 1 below stays in range.
  if (!lines || lines->empty() || (*lines)[0] != "#EXTM3U" || lines->size() % 2 == 0) {
    return std::nullopt;
  }
  constexpr std::string_view kEntry = "#EXTINF:-1,";
  std::vector<Fields> songs;
  for (std::size_t i = 1; i < lines->size(); i += 2) {
    const std::string_view entry = (*lines)[i];
    const std::string_view address = (*lines)[i + 1];
    // Each pair must open with the entry prefix; the title is the rest of that line and the
    // address is the whole next line.
    if (entry.substr(0, kEntry.size()) != kEntry) return std::nullopt;
    songs.push_back({std::string(entry.substr(kEntry.size())), std::string(address)});
  }
  return songs;
}

std::optional<std::vector<Fields>> readTsv(std::string_view text) {
  const auto lines = readLines(text);
  if (!lines) return std::nullopt;
  std::vector<Fields> songs;
  for (const std::string_view line : *lines) {
    const std::size_t tab = line.find('\t');
    // Exactly one tab per line, so a tab left inside a field fails the read.
    if (tab == line.npos || line.find('\t', tab + 1) != line.npos) return std::nullopt;
    songs.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return songs;
}

std::optional<std::vector<Fields>> readCsvSongs(std::string_view text) {
  // The BOM is required and stripped before parsing, and the header must match exactly before the
  // two-field songs.
  if (text.substr(0, kBom.size()) != kBom) return std::nullopt;
  const auto records = readCsv(text.substr(kBom.size()));
  if (!records || records->empty()) return std::nullopt;
  if ((*records)[0] != std::vector<std::string>{"歌曲名/歌手", "歌曲地址"}) return std::nullopt;
  std::vector<Fields> songs;
  for (std::size_t i = 1; i < records->size(); ++i) {
    const std::vector<std::string>& record = (*records)[i];
    if (record.size() != 2) return std::nullopt;
    songs.push_back({record[0], record[1]});
  }
  return songs;
}

// Swaps each byte found in `bytes` for one space, one for one, as the export treats line breaks
// and tabs.
std::string withSpacesFor(std::string text, std::string_view bytes) {
  for (char& c : text) {
    if (bytes.find(c) != bytes.npos) c = ' ';
  }
  return text;
}

// Every awkward field written and read back: each song on its own line(s),
// its line breaks and tabs as spaces; the playlist without the songs whose
// address is blank.
TEST(ListExport, ReadsBackAsTheRows) {
  const std::vector<SongRow> rows = {
      {kGbkTitle, "http://x/1.mp3"},
      {"Hello, World-Someone", "http://x/a,b.mp3"},
      {"say \"hi\"-\"", "\""},
      {"two\r\nlines-a\rb\nc", "http://x/\r\n2.mp3"},
      {"tab\there-x", "http://x/\t3.mp3"},
      {"", ""},
      {" padded -x ", " http://x/4.mp3 "},
      {"\x81\"stray lead byte-x", ","},  // the quote survives the stray byte
      {"\n", "\r"},
  };
  struct Case {
    ExportFormat format;
    std::optional<std::vector<Fields>> (*read)(std::string_view);
    bool leavesOutBlankAddresses;
    bool marksFormulaStarts;
  };
  const Case cases[] = {
      {ExportFormat::kCsv, readCsvSongs, false, true},
      {ExportFormat::kM3u8, readM3u8, true, false},
      {ExportFormat::kTsv, readTsv, false, false},
  };
  // A cell starting with a carriage return gets the apostrophe of a formula.
  const auto cell = [](const Text& gbk, bool marksFormulaStarts) {
    // The mark is judged on the raw GBK text, before its CR becomes a space; of these rows only
    // the lone "\r" address starts that way.
    const std::string mark = marksFormulaStarts && gbk.starts_with('\r') ? "'" : "";
    return mark + withSpacesFor(gbkToUtf8(gbk).str(), "\t\r\n");
  };
  for (const Case& c : cases) {
    std::vector<Fields> expected;
    for (const SongRow& row : rows) {
      const Fields fields = {cell(row[0], c.marksFormulaStarts),
                             cell(row[1], c.marksFormulaStarts)};
      // Blank means only spaces after conversion. Here that drops {"", ""} and {"\n", "\r"} from
      // M3U8, leaving 7 of the 9 rows.
      const bool blankAddress = fields[1].find_first_not_of(' ') == std::string::npos;
      if (!(c.leavesOutBlankAddresses && blankAddress)) expected.push_back(fields);
    }
    const ExportedList list = exportList(rows, c.format);
    const auto songs = c.read(list.text);
    ASSERT_TRUE(songs.has_value()) << "format " << static_cast<int>(c.format) << ":\n" << list.text;
    EXPECT_EQ(*songs, expected) << "format " << static_cast<int>(c.format);
    // songs counts what was written, so it must match the rows expected back, not the rows given.
    EXPECT_EQ(list.songs, expected.size()) << "format " << static_cast<int>(c.format);
  }
}

// Only the last extension of the last path part counts, compared ignoring case. m3u and m3u8 give
// M3U8, csv gives CSV, and tsv and txt give TSV; anything else gives nothing. Both slash and
// backslash end a folder name.
TEST(ListExport, FormatForFileName) {
  struct Case {
    const char* fileName;
    std::optional<ExportFormat> expected;
  };
  const Case cases[] = {
      {"list.m3u8", ExportFormat::kM3u8},
      {"list.M3U", ExportFormat::kM3u8},
      {"list.CSV", ExportFormat::kCsv},
      {"list.Tsv", ExportFormat::kTsv},
      {"list.txt", ExportFormat::kTsv},
      {"歌单.m3u8", ExportFormat::kM3u8},
      {"C:\\音乐\\list.csv", ExportFormat::kCsv},
      {"/home/u/list.csv.txt", ExportFormat::kTsv},
      {"list.csv.bak", std::nullopt},
      {"list.m3u88", std::nullopt},
      {"list.xlsx", std::nullopt},
      {"listcsv", std::nullopt},
      {"list.", std::nullopt},
      {"", std::nullopt},
      {"folder.csv/list", std::nullopt},
      {"folder.csv\\list", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatForFileName(c.fileName), c.expected) << "file name: " << c.fileName;
  }
}

}  // namespace
