#include <system_error>

#include "export/replace_file.h"

std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  // rename(2) replaces `to` atomically: a reader sees the old file or the new one.
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) return error.message();
  return std::nullopt;
}
