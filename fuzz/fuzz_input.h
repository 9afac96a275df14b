// What the fuzz targets share: reading the fuzzer's bytes one at a time, and
// failing loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace fuzz {

// A finding: abort, so that the fuzzer keeps the input.
inline void check(bool condition) {
  if (!condition) std::abort();
}

// The fuzzer's bytes, read from the front; zeros once they run out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Two bits of `flags` an option, slot by slot: left out, false or true.
inline std::optional<bool> optionFrom(std::uint8_t flags, int slot) {
  switch ((flags >> (2 * slot)) & 3) {
    case 0:
      return std::nullopt;
    case 1:
      return false;
    default:
      return true;
  }
}

}  // namespace fuzz
