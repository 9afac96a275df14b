// The platform's side of AtomicFile: a file written through the system's own
// handle, so that it can be flushed to disk, and the rename over an existing
// file. Only AtomicFile uses them; the build picks system_file_posix.cpp or
// system_file_windows.cpp. Every failure is the system's reason in UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"

class SystemFile {
 public:
  SystemFile() = default;
  ~SystemFile();  // closes a file still open, whatever that reports
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Makes `path`, which must not exist yet, and opens it for writing.
  std::optional<Utf8> createNew(const std::filesystem::path& path);
  // Opens `path`, which exists, for writing as it is: no truncation, no new
  // file. For a device or a FIFO, which cannot be replaced.
  std::optional<Utf8> openExisting(const std::filesystem::path& path);

  // Writes all of `bytes` after what was written before.
  std::optional<Utf8> write(std::string_view bytes);
  // Returns once everything written is on the disk itself, not only in the
  // system's cache (fsync, FlushFileBuffers).
  std::optional<Utf8> flushToDisk();
  // Closes the file; some file systems report a failed write only here.
  std::optional<Utf8> close();

  bool isOpen() const { return handle_ != kNone; }

 private:
  // A POSIX descriptor or a Windows HANDLE; -1 is none on both.
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

// Renames `from` to `to` in the same folder, replacing a file at `to` in one
// step.
std::optional<Utf8> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

// Makes the last rename in `folder` survive a power loss, as far as the system
// can: POSIX flushes the folder itself; on Windows replaceFile has written the
// rename through already. Best effort: some file systems refuse to flush a
// folder, and the file is in place by then.
void flushFolder(const std::filesystem::path& folder);
