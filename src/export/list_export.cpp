#include "export/list_export.h"

#include <algorithm>
#include <cstddef>

#include "common/gbk.h"
#include "export/text_fields.h"

namespace {

std::string m3u8(const std::vector<SongRow>& rows) {
  std::string out = "#EXTM3U\n";
  for (const SongRow& row : rows) out += m3u8Entry(row);
  return out;
}

std::string csv(const std::vector<SongRow>& rows) {
  // The BOM is what makes Excel read the file as UTF-8 instead of the
  // system's code page.
  std::string out =
      "\xEF\xBB\xBF"
      "歌曲名/歌手,歌曲地址\r\n";
  for (const SongRow& row : rows) {
    out += csvField(gbkToUtf8(row[0])) + ',' + csvField(gbkToUtf8(row[1])) + "\r\n";
  }
  return out;
}

std::string tsv(const std::vector<SongRow>& rows) {
  // No quoting in this format: a tab or line break in a field would split it.
  std::string out;
  for (const SongRow& row : rows) {
    out += withSpacesFor(gbkToUtf8(row[0]), "\t\r\n");
    out += '\t';
    out += withSpacesFor(gbkToUtf8(row[1]), "\t\r\n");
    out += '\n';
  }
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string formatList(const std::vector<SongRow>& rows, ExportFormat format) {
  switch (format) {
    case ExportFormat::kM3u8:
      return m3u8(rows);
    case ExportFormat::kCsv:
      return csv(rows);
    case ExportFormat::kTsv:
      return tsv(rows);
  }
  return {};
}

std::optional<ExportFormat> formatForFileName(std::string_view fileName) {
  const std::size_t nameStart = fileName.find_last_of("/\\");
  const std::string_view name =
      nameStart == std::string_view::npos ? fileName : fileName.substr(nameStart + 1);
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
