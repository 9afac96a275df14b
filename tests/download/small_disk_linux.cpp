/*
 * Mounts a tmpfs capped at `bytes` on the folder when running as root, and records the reason
 * otherwise; the destructor detaches only a mount that succeeded.
 */
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "download/small_disk.h"

SmallDisk::SmallDisk(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
  if (geteuid() != 0) {
    unavailable_ = "mounting a small tmpfs needs root";
    return;
  }
  // tmpfs takes size= in bytes, and mode 0700 leaves the folder to its owner.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (mount("lirvane-small-disk", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
            options.c_str()) != 0) {
    unavailable_ = std::string("mounting a small tmpfs failed: ") + std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  // Lazily, so that a file still open somewhere cannot keep it mounted.
  if (!unavailable_) umount2(at_.c_str(), MNT_DETACH);
}
