/*
 * Builds the text of an export file from result rows, in one of three formats, and picks a format
 * from a file name's extension. exportList chooses the writer; the playlist counts only the rows
 * m3u8Entry accepts, while CSV and TSV count every row.
 */
#include "export/list_export.h"

#include <algorithm>
#include <cstddef>

#include "common/gbk.h"
#include "export/text_fields.h"

namespace {

ExportedList m3u8(const std::vector<SongRow>& rows) {
  // The header line is written even when no entry follows, so an empty list still gives a valid
  // playlist.
  ExportedList list{"#EXTM3U\n", 0};
  for (const SongRow& row : rows) {
    if (const std::optional<std::string> entry = m3u8Entry(row)) {
      list.text += *entry;
      ++list.songs;
    }
  }
  return list;
}

std::string csv(const std::vector<SongRow>& rows) {
  // The BOM is what makes Excel read the file as UTF-8 instead of the
  // system's code page.
  std::string out =
      "\xEF\xBB\xBF"
      "歌曲名/歌手,歌曲地址\r\n";
  for (const SongRow& row : rows) {
    // Each record ends in CRLF, as RFC 4180 asks, including the last one.
    out += csvField(gbkToUtf8(row[0])) + ',' + csvField(gbkToUtf8(row[1])) + "\r\n";
  }
  return out;
}

std::string tsv(const std::vector<SongRow>& rows) {
  // No quoting in this format: the control rule keeps tabs and line breaks
  // out of the fields.
  std::string out;
  for (const SongRow& row : rows) {
    out += withControlsAsSpaces(gbkToUtf8(row[0]));
    out += '\t';
    out += withControlsAsSpaces(gbkToUtf8(row[1]));
    out += '\n';
  }
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The four-iterator std::equal returns false when the lengths differ, so "m3u" never matches
  // "m3u8". Only ASCII letters are folded.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

ExportedList exportList(const std::vector<SongRow>& rows, ExportFormat format) {
  switch (format) {
    case ExportFormat::kM3u8:
      return m3u8(rows);
    case ExportFormat::kCsv:
      return {csv(rows), rows.size()};
    case ExportFormat::kTsv:
      return {tsv(rows), rows.size()};
  }
  // Reached only for a value outside the enumerators: empty text and zero songs.
  return {};
}

std::string formatList(const std::vector<SongRow>& rows, ExportFormat format) {
  return exportList(rows, format).text;
}

std::optional<ExportFormat> formatForFileName(std::string_view fileName) {
  const std::size_t nameStart = fileName.find_last_of("/\\");
  const std::string_view name =
      nameStart == std::string_view::npos ? fileName : fileName.substr(nameStart + 1);
  // The last dot counts, so "list.tar.csv" gives "csv". A trailing dot gives an empty extension,
  // which matches nothing.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view extension = name.substr(dot + 1);
  struct Known {
    std::string_view extension;
    ExportFormat format;
  };
  constexpr Known kKnown[] = {
      {"m3u8", ExportFormat::kM3u8}, {"m3u", ExportFormat::kM3u8}, {"csv", ExportFormat::kCsv},
      {"tsv", ExportFormat::kTsv},   {"txt", ExportFormat::kTsv},
  };
  for (const Known& known : kKnown) {
    if (equalsIgnoringAsciiCase(extension, known.extension)) return known.format;
  }
  return std::nullopt;
}
