// Conversion between GBK Text and UTF-16, the form the windows and the
// regular expression engine work in. ICU converts on Linux, the system's code
// page 936 converter on Windows; the build picks one. Every function may be
// called from any thread.
//
// On both platforms a lead byte that no trail byte follows decodes to U+FFFD
// alone and never takes the next character with it, so the walk below holds
// for either converter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/utf8.h"

// Decodes GBK. Invalid byte sequences decode to U+FFFD; nothing fails.
std::u16string gbkToUtf16(std::string_view gbk);

// Where each UTF-16 unit of a GBK text's decoding starts in the text: one
// offset per unit and a final one equal to gbk.size(), as the converter
// reports them. Exact for any bytes, but four bytes of memory per unit.
std::vector<std::int32_t> gbkUnitOffsets(std::string_view gbk);

// Walks a GBK text unit by unit without decoding it, by the structure of GBK:
// a byte from 0x81 to 0xFE followed by a trail byte (0x40-0x7E, 0x80-0xFE)
// decodes to one unit, every other byte to one unit of its own. That is how
// the decoder splits any text, valid or not; unitCount() lets a caller check
// the walk against an actual decoding before relying on it.
// Bytes of `gbk` from `byte` on that decode to one UTF-16 unit: 2 for a lead
// byte followed by a byte that can trail it, 1 for every other byte.
std::size_t gbkDecodedWidth(std::string_view gbk, std::size_t byte);

class GbkCursor {
 public:
  explicit GbkCursor(std::string_view gbk) : gbk_(gbk) {}

  // Units in the whole text by this walk.
  std::size_t unitCount() const;

  // Moves forward to UTF-16 position `unit` (not behind the current one) and
  // returns its byte offset; a position past the end gives gbk.size().
  std::int32_t advanceTo(std::size_t unit);

 private:
  std::string_view gbk_;
  std::size_t unit_ = 0;
  std::size_t byte_ = 0;
};

// Tells which byte offsets of a GBK text start a UTF-16 unit of its decoding,
// as the walk above splits it, without decoding the text or walking it from
// its start. A byte that cannot lead a character (below 0x81, or FF) always
// ends a unit, and the bytes after it that could lead pair up; so an offset
// starts a unit unless an odd number of such bytes stand right before it and
// the last of them takes the byte at the offset as its trail. Offsets asked in
// rising order cost no more than the bytes between them.
class GbkBoundaries {
 public:
  explicit GbkBoundaries(std::string_view gbk) : gbk_(gbk) {}

  // True when `byte` starts a unit or is the text's end.
  bool startsUnit(std::size_t byte) {
    // The common case at once: the byte before cannot lead.
    if (byte > 0 && byte < gbk_.size() &&
        !isGbkLeadByte(static_cast<unsigned char>(gbk_[byte - 1]))) {
      known_ = byte;
      return true;
    }
    return startsUnitAfterLeadByte(byte);
  }

 private:
  bool startsUnitAfterLeadByte(std::size_t byte);

  std::string_view gbk_;
  std::size_t known_ = 0;  // a unit start at or before the last offset asked
};

// Encodes to GBK. Characters GBK cannot hold become its substitution byte.
Text utf16ToGbk(std::u16string_view utf16);

// Encodes UTF-8 (the encoding of this program's source files) to GBK.
Text utf8ToGbk(std::string_view utf8);
inline Text utf8ToGbk(const Utf8& utf8) { return utf8ToGbk(utf8.view()); }

// Decodes GBK to UTF-8, for files, terminals and the system.
Utf8 gbkToUtf8(std::string_view gbk);
