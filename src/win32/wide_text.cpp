/*
 * Converts the program's GBK and UTF-8 texts to and from Windows' UTF-16 strings: GBK goes through
 * the shared gbk helpers, and UTF-8 through MultiByteToWideChar sized by a first call.
 */
#include "win32/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "common/gbk.h"

std::wstring toWide(std::string_view gbk) {
  const std::u16string utf16 = gbkToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

Text fromWide(std::wstring_view wide) {
  const std::u16string utf16(wide.begin(), wide.end());
  return utf16ToGbk(utf16);
}

std::wstring toWide(const Utf8& utf8) {
  const std::string_view bytes = utf8.view();
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  // This first call only measures; a failure returns 0 and yields an empty string.
  const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, wide.data(), units);
  return wide;
}

void copyInto(wchar_t* buffer, int capacity, std::wstring_view text) {
  if (buffer == nullptr || capacity <= 0) return;
  // Leaves room for the zero: capacity 5 with "abcdefg" copies "abcd".
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::wmemcpy(buffer, text.data(), length);
  buffer[length] = L'\0';
}
