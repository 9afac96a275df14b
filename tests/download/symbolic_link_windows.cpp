/*
 * Creates a file link with the wide-character Windows call, so non-ASCII paths survive; nullopt on
 * success, else the system's text for the last error code.
 */
#include <windows.h>

#include "common/windows_text.h"
#include "download/symbolic_link.h"

std::optional<std::string> makeSymbolicLink(const std::filesystem::path& target,
                                            const std::filesystem::path& link) {
  // Without administrator rights only where developer mode allows it.
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (CreateSymbolicLinkW(link.c_str(), target.wstring().c_str(), flags)) return std::nullopt;
  return systemMessage(GetLastError());
}
