/*
 * Turns UTF-16 text from the Windows API into UTF-8. utf8FromWide converts in two passes: it first
 * asks the converter how many bytes are needed, then fills a string of exactly that size.
 * systemMessage fetches the system's text for an error code and passes it through utf8FromWide.
 */
#include "common/windows_text.h"

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string systemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  // A failed lookup gives length 0, so the text is empty here and the message falls back to the
  // bare error number.
  std::string out = text.empty() ? "Windows error " + std::to_string(error) : utf8FromWide(text);
  LocalFree(buffer);
  return out;
}
