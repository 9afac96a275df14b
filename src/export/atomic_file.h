// Saving a file so that a failure never leaves half of it behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "export/system_file.h"

// A file written in pieces that appears at its name whole or not at all.
//
// open() follows `path` through any symlinks to the file they finally name.
// When that exists and is not a regular file (a device, a FIFO), it is opened
// and written in place: it cannot be replaced, and replacing a device with a
// regular file would break it. Otherwise the pieces go to a new temporary file
// in the same folder, ".mernalt-<16 hex digits>.tmp" (a name that does not grow
// with the target's, so every name the folder takes works), and commit()
// flushes it to disk, renames it over the target and flushes the folder, so
// that after a crash or a power loss the target holds either what it held or
// all of the pieces. Replacing a file gives it the permissions of a new file,
// not those of the file it replaces.
//
// Every failure is the system's reason in UTF-8 (such as "Permission
// denied"). The caller passes a path object, not a string: on Windows a
// narrow string would be read in the system's code page, so a UTF-8 name with
// Chinese in it must become a path through a char8_t string or a wide one.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts writing `path`; nothing is left behind when it fails.
  std::optional<Utf8> open(const std::filesystem::path& path);
  // Writes `bytes` after the pieces before it, as they are (binary: no
  // line-end translation).
  std::optional<Utf8> append(std::string_view bytes);
  // Makes the pieces the target's content. Whatever it returns, the file is
  // closed after it, and on failure the temporary file is removed.
  std::optional<Utf8> commit();
  // Closes and removes the temporary file: the target keeps what it held.
  // What was written in place stays written. Does nothing when not open.
  void abandon();

  bool isOpen() const { return file_.isOpen(); }

 private:
  SystemFile file_;
  std::filesystem::path target_;     // the file finally named, symlinks followed
  std::filesystem::path temporary_;  // empty when writing in place
};

// Writes `bytes` to `path` in one go through an AtomicFile. Returns nullopt on
// success, else the system's reason in UTF-8.
std::optional<Utf8> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes);
