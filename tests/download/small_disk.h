// SmallDisk: a folder on a file system of a few hundred KiB, so that a test
// can fill the disk for real. Linux mounts a tmpfs there when the test runs
// as root (as in CI); elsewhere the test is skipped, with the reason. The
// build picks small_disk_linux.cpp or small_disk_windows.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

class SmallDisk {
 public:
  // Mounts a file system of `bytes` on the empty folder `at`.
  SmallDisk(const std::filesystem::path& at, std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why there is no small file system at the folder, or nullopt when there is.
  const std::optional<std::string>& unavailable() const { return unavailable_; }

 private:
  std::filesystem::path at_;
  std::optional<std::string> unavailable_;
};
