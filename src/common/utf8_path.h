// File names as UTF-8 text and back. A narrow std::string given to a path
// is read in the system's code page on Windows, not as UTF-8; these go
// through char8_t, which every platform reads as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}
