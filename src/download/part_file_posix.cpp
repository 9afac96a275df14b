// The .part file through POSIX calls: O_EXCL|O_NOFOLLOW for creating,
// O_NOFOLLOW for reopening, renameat2(RENAME_NOREPLACE) for the rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "download/part_file.h"
#include "download/song_names.h"

namespace {

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

FileError errorOf(int error) {
  FileError failure;
  failure.reason = std::generic_category().message(error);
  switch (error) {
    case ENOENT:
      failure.kind = FileError::Kind::kNotFound;
      break;
    case EEXIST:
      failure.kind = FileError::Kind::kExists;
      break;
    case ENOSPC:
    case EDQUOT:
      failure.kind = FileError::Kind::kDiskFull;
      break;
    default:
      failure.kind = FileError::Kind::kOther;
  }
  return failure;
}

// A file system without RENAME_NOREPLACE says so with one of these.
bool lacksNoReplace(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

}  // namespace

NameLimit folderNameLimit() { return {NameLimit::Unit::kUtf8Bytes, 255}; }

PartFile::~PartFile() { close(); }

std::optional<FileError> PartFile::create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errorOf(errno);
  handle_ = fd;
  size_ = 0;
  return std::nullopt;
}

std::optional<FileError> PartFile::openExisting(const std::filesystem::path& path) {
  // O_NONBLOCK so that a pipe placed at the name cannot make open() wait for
  // a writer; it changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errorOf(errno);
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return errorOf(error);
  }
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) {
    const int error = errno;
    ::close(fd);
    return errorOf(error);
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(end);
  return std::nullopt;
}

std::optional<FileError> PartFile::readStart(std::string& bytes, std::size_t most) {
  bytes.resize(most);
  std::size_t got = 0;
  while (got < most) {
    const ssize_t n =
        pread(descriptor(handle_), bytes.data() + got, most - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return errorOf(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return std::nullopt;
}

std::optional<FileError> PartFile::truncate() {
  if (ftruncate(descriptor(handle_), 0) != 0 || lseek(descriptor(handle_), 0, SEEK_SET) != 0) {
    return errorOf(errno);
  }
  size_ = 0;
  return std::nullopt;
}

std::optional<FileError> PartFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errorOf(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::optional<FileError> PartFile::close() {
  if (!isOpen()) return std::nullopt;
  // close(2) may report a failed delayed write (on network file systems);
  // the descriptor is gone whatever it says.
  const int result = ::close(descriptor(handle_));
  handle_ = kNoHandle;
  if (result != 0 && errno != EINTR) return errorOf(errno);
  return std::nullopt;
}

bool nameTaken(const std::filesystem::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::optional<FileError> renameWithoutReplacing(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return std::nullopt;
  }
  if (!lacksNoReplace(errno)) return errorOf(errno);
  // A hard link, too, is made only where nothing is.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return std::nullopt;
  }
  if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP)) return errorOf(errno);
  // A file system with neither (FAT, some network ones): look just before a
  // plain rename, the narrowest window that is left.
  if (nameTaken(to)) return errorOf(EEXIST);
  if (std::rename(from.c_str(), to.c_str()) != 0) return errorOf(errno);
  return std::nullopt;
}

void removeFile(const std::filesystem::path& path) { unlink(path.c_str()); }
