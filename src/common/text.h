// Text and Bytes: the two kinds of string the program passes around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A string of bytes in the GBK code page (code page 936). The empty string
// stands for "no text" as well: the program never tells the two apart.
using Text = std::string;

// Raw bytes as received from the network; empty means nothing was received.
using Bytes = std::vector<std::uint8_t>;

// The bytes before the first zero byte (all of them when there is none),
// taken as a Text without any character-set conversion.
Text bytesToText(const Bytes& bytes);

// The same cut for bytes already held as a Text, in place: nothing is copied.
Text beforeFirstZero(Text bytes);

// True when every byte is below 0x80: the text reads the same in GBK, UTF-8
// and ASCII.
bool isAscii(std::string_view text);

// The one walk over GBK characters that every part of the program shares. As
// in code page 936, a byte from 0x81 to 0xFE leads a two-byte character; 0x80
// (the euro sign) and 0xFF stand alone, as the decoder shows them.
constexpr bool isGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Bytes in the character starting at `at`: 2 for a lead byte with any byte
// after it, 1 otherwise (a lead byte at the very end is 1 byte, dangling).
constexpr std::size_t gbkCharWidth(std::string_view text, std::size_t at) {
  return isGbkLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The text without a lead byte left hanging at its very end, which would
// otherwise pair with the first byte of whatever is written after it.
Text withoutDanglingLeadByte(std::string_view text);

// Removes ASCII spaces and full-width spaces (GBK A1 A1) from both ends.
// The text is walked by GBK characters (a byte from 0x81 to 0xFE starts a
// two-byte character), so the trail byte of another character is never taken
// for half a full-width space. A dangling lead byte at the very end is dropped,
// and the blanks before it are then kept. Tabs and line breaks are kept.
Text trimBlanks(std::string_view text);
