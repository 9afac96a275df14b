/*
 * Never mounts anything: each SmallDisk here reports itself unavailable, so its tests skip.
 */
#include "download/small_disk.h"

SmallDisk::SmallDisk(const std::filesystem::path& at, std::size_t) : at_(at) {
  unavailable_ = "no small file system can be made here without administrator rights";
}

SmallDisk::~SmallDisk() = default;
