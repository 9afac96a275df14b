#include "export/text_fields.h"

#include <algorithm>

#include "common/gbk.h"

namespace {

// C2 followed by 80 to 9F is how UTF-8 writes U+0080 to U+009F. The second
// byte alone also continues other characters ("丅" is E4 B8 85), so it only
// counts after C2.
bool isC1At(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) != 0xC2 || at + 1 == text.size()) return false;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9F;
}

}  // namespace

std::string withControlsAsSpaces(const Utf8& text) {
  const std::string_view utf8 = text.view();
  // Most texts have nothing to replace: one look, one copy.
  const bool clean = std::none_of(utf8.begin(), utf8.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || byte == 0xC2;
  });
  if (clean) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
    } else if (isC1At(utf8, at)) {
      out += ' ';
      ++at;
    } else {
      out += utf8[at];
    }
  }
  return out;
}

std::string csvField(const Utf8& field) {
  const std::string_view utf8 = field.view();
  // Decided on the field as it came: the control rule below turns a leading
  // tab or carriage return into a space, and the apostrophe is still wanted
  // for them. A field that starts with any other control starts with a space
  // once written, which spreadsheet programs read as text anyway.
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  const bool looksLikeFormula =
      !utf8.empty() && kFormulaStarts.find(utf8.front()) != std::string_view::npos;
  const std::string cell = (looksLikeFormula ? "'" : "") + withControlsAsSpaces(field);
  if (cell.find_first_of(",\"") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::optional<std::string> m3u8Entry(const SongRow& row) {
  const std::string address = withControlsAsSpaces(gbkToUtf8(row[1]));
  const std::size_t first = address.find_first_not_of(' ');
  if (first == std::string::npos || address[first] == '#') return std::nullopt;
  return "#EXTINF:-1," + withControlsAsSpaces(gbkToUtf8(row[0])) + '\n' + address + '\n';
}
