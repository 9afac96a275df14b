// MinGW's std::filesystem::rename either cannot replace an existing file
// (_wrename) or, where it uses MoveFileExW, turns every failure but "access
// denied" into EIO. A file kept open by another program (a spreadsheet showing
// the last export) is the common failure here, and the user should read that,
// so the system's own call and message are used.
#include <windows.h>

#include <string_view>

#include "export/replace_file.h"

namespace {

std::string utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return out;
}

// The system's text for `error`, in the user's language, without its line end.
std::string systemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  std::string out = text.empty() ? "Windows error " + std::to_string(error) : utf8(text);
  LocalFree(buffer);
  return out;
}

}  // namespace

std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  // Same folder, so no copy is ever needed (no MOVEFILE_COPY_ALLOWED, which
  // would not be atomic); write-through so the rename is on disk on return.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  return systemMessage(GetLastError());
}
