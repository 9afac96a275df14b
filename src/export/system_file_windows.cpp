#include <windows.h>

#include <algorithm>

#include "common/windows_text.h"
#include "export/system_file.h"

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::optional<Utf8> keep(HANDLE handle, std::intptr_t& into) {
  if (handle == INVALID_HANDLE_VALUE) return Utf8(systemMessage(GetLastError()));
  into = reinterpret_cast<std::intptr_t>(handle);
  return std::nullopt;
}

}  // namespace

SystemFile::~SystemFile() { close(); }

std::optional<Utf8> SystemFile::createNew(const std::filesystem::path& path) {
  // Others may read it while it is written (a virus scanner), but nobody may
  // write or delete it before it is renamed.
  return keep(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              handle_);
}

std::optional<Utf8> SystemFile::openExisting(const std::filesystem::path& path) {
  return keep(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
              handle_);
}

std::optional<Utf8> SystemFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handleOf(handle_), bytes.data(), piece, &written, nullptr)) {
      return Utf8(systemMessage(GetLastError()));
    }
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

std::optional<Utf8> SystemFile::flushToDisk() {
  if (!FlushFileBuffers(handleOf(handle_))) return Utf8(systemMessage(GetLastError()));
  return std::nullopt;
}

std::optional<Utf8> SystemFile::close() {
  if (handle_ == kNone) return std::nullopt;
  const BOOL closed = CloseHandle(handleOf(handle_));
  handle_ = kNone;
  if (!closed) return Utf8(systemMessage(GetLastError()));
  return std::nullopt;
}

// MinGW's std::filesystem::rename either cannot replace an existing file
// (_wrename) or, where it uses MoveFileExW, turns every failure but "access
// denied" into EIO. A file kept open by another program (a spreadsheet showing
// the last export) is the common failure here, and the user should read that,
// so the system's own call and message are used.
std::optional<Utf8> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  // Same folder, so no copy is ever needed (no MOVEFILE_COPY_ALLOWED, which
  // would not be atomic); write-through so the rename is on disk on return.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  return Utf8(systemMessage(GetLastError()));
}

// MOVEFILE_WRITE_THROUGH has done it, and Windows has no call to flush a
// folder.
void flushFolder(const std::filesystem::path&) {}
