// GBK through the system's own converter for code page 936, on Windows.
//
// The system converter pairs a lead byte with whatever byte follows it, so a
// stray lead byte would swallow the next character (a quote, a line break).
// The text is therefore handed over only in runs of whole characters, by the
// shared walk, and a lead byte without its trail decodes to U+FFFD alone, as
// ICU does on Linux.
#include "common/gbk.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr UINT kGbkCodePage = 936;
// The converter counts in int; runs are handed over in pieces well below that.
constexpr std::size_t kLongestRun = std::size_t{1} << 26;

wchar_t* wide(char16_t* units) { return reinterpret_cast<wchar_t*>(units); }
const wchar_t* wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

// Decodes bytes that hold whole characters only: one unit per character.
void appendDecoded(std::u16string& out, std::string_view whole) {
  if (whole.empty()) return;
  const std::size_t at = out.size();
  const int size = static_cast<int>(whole.size());
  out.resize(at + whole.size());  // never more units than bytes
  const int units = MultiByteToWideChar(kGbkCodePage, 0, whole.data(), size, wide(&out[at]), size);
  out.resize(at + static_cast<std::size_t>(std::max(units, 0)));
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out(utf8.size(), u'\0');  // never more units than bytes
  const int size = static_cast<int>(utf8.size());
  const int units = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide(out.data()), size);
  out.resize(static_cast<std::size_t>(std::max(units, 0)));
  return out;
}

// Encodes UTF-16 to `codePage` with at most `widest` bytes per unit.
std::string encode(UINT codePage, std::u16string_view utf16, std::size_t widest) {
  std::string out(utf16.size() * widest, '\0');
  const int units = static_cast<int>(utf16.size());
  const int bytes = units == 0 ? 0
                               : WideCharToMultiByte(codePage, 0, wide(utf16.data()), units, out.data(),
                                                     static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(std::max(bytes, 0)));
  return out;
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) {
  std::u16string out;
  out.reserve(gbk.size());
  std::size_t runStart = 0;
  std::size_t at = 0;
  while (at < gbk.size()) {
    const std::size_t width = gbkDecodedWidth(gbk, at);
    const bool strayLeadByte = width == 1 && isGbkLeadByte(static_cast<unsigned char>(gbk[at]));
    if (strayLeadByte || at - runStart >= kLongestRun) {
      appendDecoded(out, gbk.substr(runStart, at - runStart));
      runStart = at;
    }
    if (strayLeadByte) {
      out.push_back(u'\uFFFD');
      runStart = at + 1;
    }
    at += width;
  }
  appendDecoded(out, gbk.substr(runStart));
  return out;
}

std::vector<std::int32_t> gbkUnitOffsets(std::string_view gbk) {
  // The decoder above gives one unit per step of the walk.
  std::vector<std::int32_t> offsets;
  offsets.reserve(gbk.size() + 1);
  for (std::size_t at = 0; at < gbk.size(); at += gbkDecodedWidth(gbk, at)) {
    offsets.push_back(static_cast<std::int32_t>(at));
  }
  offsets.push_back(static_cast<std::int32_t>(gbk.size()));
  return offsets;
}

// Two bytes per UTF-16 unit is GBK's widest.
Text utf16ToGbk(std::u16string_view utf16) { return encode(kGbkCodePage, utf16, 2); }

Text utf8ToGbk(std::string_view utf8) { return utf16ToGbk(utf8ToUtf16(utf8)); }

// Three bytes per UTF-16 unit is UTF-8's widest.
Utf8 gbkToUtf8(std::string_view gbk) {
  // GBK's ASCII bytes are UTF-8's as they stand: most addresses, many names.
  if (isAscii(gbk)) return Utf8(std::string(gbk));
  return Utf8(encode(CP_UTF8, gbkToUtf16(gbk), 3));
}
