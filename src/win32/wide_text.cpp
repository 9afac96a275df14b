#include "win32/wide_text.h"

#include "common/gbk.h"

std::wstring toWide(std::string_view gbk) {
  const std::u16string utf16 = gbkToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

Text fromWide(std::wstring_view wide) {
  const std::u16string utf16(wide.begin(), wide.end());
  return utf16ToGbk(utf16);
}
