/*
 * Checks the GBK-aware text helpers: trimming blanks, dropping a dangling lead byte, measuring one
 * character, and cutting text at its first zero byte. Each test runs a table of named cases, so a
 * failure names its row. All tables follow one byte rule: 0x81 to 0xFE lead a two-byte character
 * whose second byte may be anything, while ASCII, 0x80 and 0xFF stand alone. Trimming must read
 * the text in these pairs, so that a trail byte is never taken for half of a full-width space.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace {

// Text fields are built straight from the literals below, which carry raw GBK bytes.
struct TrimCase {
  const char* name;
  Text input;
  Text expected;
};

// GBK bytes: A1 A1 is the full-width space, B0 A1 is the character "啊".
const TrimCase kTrimCases[] = {
    {"nothing to trim", "513602947", "513602947"},
    {"ascii spaces both ends", "  513602947 ", "513602947"},
    {"full-width spaces both ends", "\xA1\xA1" "513\xA1\xA1", "513"},
    {"mixed runs both ends", " \xA1\xA1 1 2\xA1\xA1  \xA1\xA1", "1 2"},
    {"inner blanks stay", "1 \xA1\xA1 2", "1 \xA1\xA1 2"},
    {"tab kept at both ends", "\t513\t", "\t513\t"},
    {"line breaks kept", "\r\n513\n", "\r\n513\n"},
    {"space outside a tab still goes", " \t1\t ", "\t1\t"},
    {"empty", "", ""},
    {"only ascii spaces", "    ", ""},
    {"only full-width spaces", "\xA1\xA1\xA1\xA1", ""},
    {"only mixed blanks", " \xA1\xA1 ", ""},
    {"trail byte A1 is not half a space", "\xB0\xA1\xA1", "\xB0\xA1"},
    {"character then full-width space", "\xB0\xA1\xA1\xA1", "\xB0\xA1"},
    {"dangling lead byte dropped, blanks before it kept", "12  \x81", "12  "},
    {"dangling lead byte after a full-width space", "1\xA1\xA1\xA1", "1\xA1\xA1"},
    {"a lone dangling lead byte", "\x81", ""},
    {"leading blanks go before a dangling lead byte", "  1 \xB0", "1 "},
    {"dangling lead byte FE dropped", "1 \xFE", "1 "},
    {"80 stands alone, the space after it goes", "1\x80 ", "1\x80"},
    {"FF stands alone, the space after it goes", "1\xFF ", "1\xFF"},
    {"full-width space after 80 goes", "\x80\xA1\xA1", "\x80"},
    {"full-width spaces around FF go", "\xA1\xA1\xFF\xA1\xA1", "\xFF"},
    {"80 at the end is kept", "1 \x80", "1 \x80"},
    {"FF at the end is kept", "1 \xFF", "1 \xFF"},
    {"FE leads a character, its trail A1 is no blank", "\xFE\xA1\xA1\xA1", "\xFE\xA1"},
};

// trimBlanks removes ASCII spaces and full-width spaces at both ends but keeps tabs and line
// breaks. It drops a dangling lead byte first: in "  1 \xB0" the B0 goes, which exposes the
// trailing space, giving "1 ". In "\xB0\xA1\xA1" the B0 pairs with the first A1, so the last A1 is
// a lone lead byte and is dropped rather than trimmed as a blank.
TEST(TrimBlanks, Table) {
  for (const TrimCase& c : kTrimCases) {
    EXPECT_EQ(trimBlanks(c.input), c.expected) << "case: " << c.name;
  }
}

// Bytes are paired from the start, and only a lead byte left alone at the very end is cut. In
// "\xB0\xB0\xB0" the first two pair, so the third dangles. In "\x81 1\x81" the first 81 is
// completed by the space, so only the final 81 goes.
TEST(WithoutDanglingLeadByte, Table) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "513602947", "513602947"},
      {"complete character", "QQ\xBA\xC5", "QQ\xBA\xC5"},
      {"dangling 81 dropped", "12\x81", "12"},
      {"dangling FE dropped", "12\xFE", "12"},
      {"a lone dangling lead byte", "\x81", ""},
      {"80 at the end kept", "12\x80", "12\x80"},
      {"FF at the end kept", "12\xFF", "12\xFF"},
      {"trail byte 80 completes a character", "\xB0\x80", "\xB0\x80"},
      {"trail byte in the lead range completes a character", "\xB0\xB0", "\xB0\xB0"},
      {"third lead byte in a row dangles", "\xB0\xB0\xB0", "\xB0\xB0"},
      {"lead byte after 80 dangles", "\x80\xB0", "\x80"},
      {"lead byte after FF dangles", "\xFF\xB0", "\xFF"},
      {"lead byte followed by a space is no dangling one", "\x81 ", "\x81 "},
      {"only the very end is cut", "\x81 1\x81", "\x81 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutDanglingLeadByte(c.input), c.expected) << "case: " << c.name;
  }
}

// at is a byte index into text. A lead byte counts 2 when any byte follows it, even a newline, and
// 1 when it is the last byte. The bytes 0x80 and 0xFF count 1.
TEST(GbkCharWidth, Table) {
  struct Case {
    const char* name;
    Text text;
    std::size_t at;
    std::size_t expected;
  };
  const Case cases[] = {
      {"ascii", "ab", 0, 1},
      {"7F", "\x7Fz", 0, 1},
      {"80 is the euro sign, one byte", "\x80\xA1", 0, 1},
      {"81 is the first lead byte", "\x81\xA1", 0, 2},
      {"FE is the last lead byte", "\xFE\xA1", 0, 2},
      {"FF is one byte", "\xFF\xA1", 0, 1},
      {"lead byte at the very end", "a\x81", 1, 1},
      {"lead byte pairs with any byte after it", "\x81\n", 0, 2},
      {"from the middle of the text", "a\xB0\xA1", 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkCharWidth(c.text, c.at), c.expected) << "case: " << c.name;
  }
}

// bytesToText (over Bytes) and beforeFirstZero (over a Text built from the same bytes) must both
// stop at the first zero and agree. A zero in first place gives empty text.
TEST(BytesToText, CutsAtFirstZeroByte) {
  struct Case {
    const char* name;
    Bytes input;
    Text expected;
  };
  const Case cases[] = {
      {"empty", {}, ""},
      {"no zero byte", {'a', 'b', 0xB0, 0xA1}, "ab\xB0\xA1"},
      {"zero in the middle", {'a', 0, 'b'}, "a"},
      {"zero first", {0, 'a'}, ""},
      {"zero last", {'a', 'b', 0}, "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytesToText(c.input), c.expected) << "case: " << c.name;
    EXPECT_EQ(beforeFirstZero(Text(c.input.begin(), c.input.end())), c.expected)
        << "case: " << c.name << ", held as a Text";
  }
}

// A page is cut where it lies: the fetch never holds it twice.
TEST(BytesToText, TextIsCutInPlace) {
  // The page is 1 MiB with a zero at offset 1000, so the result must be exactly the first 1000
  // bytes.
  Text page(1 << 20, 'x');
  page[1000] = '\0';
  // The pointer is read before the move, because page has an unspecified state afterwards. Equal
  // data() pointers show that the moved-in buffer was shortened rather than copied.
  const char* const bytes = page.data();
  const Text cut = beforeFirstZero(std::move(page));
  EXPECT_EQ(cut.size(), 1000u);
  EXPECT_EQ(cut.data(), bytes);
}

}  // namespace
