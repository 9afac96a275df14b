// MinGW's std::filesystem::rename either cannot replace an existing file
// (_wrename) or, where it uses MoveFileExW, turns every failure but "access
// denied" into EIO. A file kept open by another program (a spreadsheet showing
// the last export) is the common failure here, and the user should read that,
// so the system's own call and message are used.
#include <windows.h>

#include "common/windows_text.h"
#include "export/replace_file.h"

std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  // Same folder, so no copy is ever needed (no MOVEFILE_COPY_ALLOWED, which
  // would not be atomic); write-through so the rename is on disk on return.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  return systemMessage(GetLastError());
}
