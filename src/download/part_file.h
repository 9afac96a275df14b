// The file calls of a download that differ by platform: creating and
// reopening a song's .part file without following links, writing it, and
// renaming it to its final name without replacing anything. Internal to
// lirvane_download; the build picks part_file_posix.cpp or
// part_file_windows.cpp (which also says the folder's NameLimit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What went wrong with a file.
struct FileError {
  enum class Kind {
    kNotFound,  // nothing at the name
    kExists,    // something is at the name already
    kDiskFull,  // no space left (or the user's quota is spent)
    kOther,     // see reason
  };
  Kind kind = Kind::kOther;
  std::string reason;  // the system's own words, UTF-8
};

// One open .part file. Closes itself when destroyed.
class PartFile {
 public:
  PartFile() = default;
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates `path` for writing; fails with kExists when anything is at the
  // name already, a symbolic link (even one pointing nowhere) included, so
  // that nothing placed there is ever written through.
  std::optional<FileError> create(const std::filesystem::path& path);
  // Opens the regular file at `path` for reading and writing, at its end;
  // never through a symbolic link or another reparse point, never a device,
  // a pipe or a folder (those fail with kOther).
  std::optional<FileError> openExisting(const std::filesystem::path& path);

  bool isOpen() const { return handle_ != kNoHandle; }
  // The size when opened, and as written since.
  std::uint64_t size() const { return size_; }

  // Up to `most` bytes from the file's start, without moving the write
  // position.
  std::optional<FileError> readStart(std::string& bytes, std::size_t most);
  // Empties the file; writing goes on from its start.
  std::optional<FileError> truncate();
  // Writes all of `bytes` at the end.
  std::optional<FileError> append(std::string_view bytes);
  // Closes the file (also when it fails: the handle is gone either way).
  std::optional<FileError> close();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // a descriptor, or a Windows HANDLE
  std::uint64_t size_ = 0;
};

// True when anything is at `path`, a symbolic link included (which is not
// followed).
bool nameTaken(const std::filesystem::path& path);

// Renames `from` to `to` in the same folder, never replacing what is at `to`
// (kExists then).
std::optional<FileError> renameWithoutReplacing(const std::filesystem::path& from,
                                                const std::filesystem::path& to);

// Removes the file at `path` (a link itself, never what it points to);
// nothing at the name is no failure.
void removeFile(const std::filesystem::path& path);
