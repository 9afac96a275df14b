#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "export/system_file.h"

namespace {

Utf8 lastError() { return Utf8(std::generic_category().message(errno)); }

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

SystemFile::~SystemFile() { close(); }

std::optional<Utf8> SystemFile::createNew(const std::filesystem::path& path) {
  // 0666 less the umask, as any new file: the permissions of the file being
  // replaced are not carried over.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return lastError();
  handle_ = fd;
  return std::nullopt;
}

std::optional<Utf8> SystemFile::openExisting(const std::filesystem::path& path) {
  // A FIFO's open waits for its reader, as the shell's "> fifo" does.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return lastError();
  handle_ = fd;
  return std::nullopt;
}

std::optional<Utf8> SystemFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor(handle_), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return lastError();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

std::optional<Utf8> SystemFile::flushToDisk() {
  if (::fsync(descriptor(handle_)) != 0) return lastError();
  return std::nullopt;
}

std::optional<Utf8> SystemFile::close() {
  if (handle_ == kNone) return std::nullopt;
  // No retry on EINTR: Linux has closed the descriptor whatever close reports.
  const int result = ::close(descriptor(handle_));
  handle_ = kNone;
  if (result != 0 && errno != EINTR) return lastError();
  return std::nullopt;
}

std::optional<Utf8> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  // rename(2) replaces `to` atomically: a reader sees the old file or the new one.
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) return Utf8(error.message());
  return std::nullopt;
}

void flushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
