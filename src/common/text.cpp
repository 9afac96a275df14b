#include "common/text.h"

#include <algorithm>

namespace {

constexpr unsigned char kSpace = 0x20;
constexpr unsigned char kFullWidthSpaceByte = 0xA1;  // U+3000 is A1 A1 in GBK

// A lead byte at `at` with nothing after it to complete its character.
bool danglesAt(std::string_view text, std::size_t at) {
  return gbkCharWidth(text, at) == 1 && isGbkLeadByte(static_cast<unsigned char>(text[at]));
}

}  // namespace

Text bytesToText(const Bytes& bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return Text(bytes.begin(), end);
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Text beforeFirstZero(Text bytes) {
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  return bytes;
}

Text withoutDanglingLeadByte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (danglesAt(text, i)) return Text(text.substr(0, i));
    i += gbkCharWidth(text, i);
  }
  return Text(text);
}

Text trimBlanks(std::string_view text) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const std::size_t size = text.size();
  const auto fullWidthSpaceAt = [&](std::size_t i) {
    return byteAt(i) == kFullWidthSpaceByte && i + 1 < size && byteAt(i + 1) == kFullWidthSpaceByte;
  };

  std::size_t i = 0;
  while (i < size) {
    if (byteAt(i) == kSpace) {
      ++i;
    } else if (fullWidthSpaceAt(i)) {
      i += 2;
    } else {
      break;
    }
  }

  const std::size_t begin = i;
  std::size_t end = i;  // one past the last character that is not a blank
  while (i < size) {
    if (danglesAt(text, i)) {
      // A lead byte without its trail byte: drop it, keep what stands before.
      return Text(text.substr(begin, i - begin));
    }
    const bool blank = byteAt(i) == kSpace || fullWidthSpaceAt(i);
    i += gbkCharWidth(text, i);
    if (!blank) end = i;
  }
  return Text(text.substr(begin, end - begin));
}
