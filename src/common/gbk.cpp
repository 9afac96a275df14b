// The GBK walk, the same for every converter.
#include "common/gbk.h"

#include <cstring>

std::size_t gbkDecodedWidth(std::string_view gbk, std::size_t byte) {
  if (gbkCharWidth(gbk, byte) == 1) return 1;
  // The decoder splits a lead byte from a byte that cannot trail it.
  const auto trail = static_cast<unsigned char>(gbk[byte + 1]);
  const bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE);
  return isTrail ? 2 : 1;
}

bool GbkBoundaries::startsUnitAfterLeadByte(std::size_t byte) {
  const std::size_t size = gbk_.size();
  if (byte >= size) return byte == size;
  if (byte < known_) known_ = 0;  // asked out of order: start over, still exact
  // A byte that cannot lead ends a unit, whatever it is; the bytes after it
  // that could all lead pair up, each taking the next as its trail.
  std::size_t runStart = byte;
  while (runStart > known_ && isGbkLeadByte(static_cast<unsigned char>(gbk_[runStart - 1]))) {
    --runStart;
  }
  const bool starts = (byte - runStart) % 2 == 0 || gbkDecodedWidth(gbk_, byte - 1) == 1;
  known_ = starts ? byte : byte - 1;
  return starts;
}

std::int32_t GbkCursor::advanceTo(std::size_t unit) {
  const std::size_t size = gbk_.size();
  while (unit_ < unit && byte_ < size) {
    // Eight ASCII bytes at a time: the common case in markup and addresses.
    if (unit - unit_ >= 8 && size - byte_ >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, gbk_.data() + byte_, 8);
      if ((eight & 0x8080808080808080ull) == 0) {
        unit_ += 8;
        byte_ += 8;
        continue;
      }
    }
    byte_ += gbkDecodedWidth(gbk_, byte_);
    ++unit_;
  }
  return static_cast<std::int32_t>(byte_ < size ? byte_ : size);
}

std::size_t GbkCursor::unitCount() const {
  GbkCursor walk(gbk_);
  walk.advanceTo(static_cast<std::size_t>(-1));
  return walk.unit_;
}
