/*
 * Creates the link through std::filesystem with an error code, so a failure returns the error's
 * message instead of throwing.
 */
#include <system_error>

#include "download/symbolic_link.h"

std::optional<std::string> makeSymbolicLink(const std::filesystem::path& target,
                                            const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (error) return error.message();
  return std::nullopt;
}
