#include "export/text_fields.h"

#include "common/gbk.h"

std::string withSpacesFor(std::string text, std::string_view bytes) {
  for (char& c : text) {
    if (bytes.find(c) != std::string_view::npos) c = ' ';
  }
  return text;
}

std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string m3u8Entry(const SongRow& row) {
  return "#EXTINF:-1," + withSpacesFor(gbkToUtf8(row[0]), "\r\n") + '\n' +
         withSpacesFor(gbkToUtf8(row[1]), "\r\n") + '\n';
}
