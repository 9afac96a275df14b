/*
 * Table-driven checks of the export text helpers. Each case names itself, and that name is
 * streamed into the failure message so a failing row can be found. The expected strings fix three
 * rules. Control characters become spaces, one space per character. CSV fields are quoted and
 * guarded against formula starts. An M3U8 entry is refused when its address would be empty or read
 * as a tag.
 */
#include "export/text_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

// U+0085 is two bytes in UTF-8, yet the expected text has one space for it, so the output can be
// shorter than the input. A lone 0xC2 at the very end has no continuation byte after it and is
// left as it is.
TEST(TextFields, ControlsBecomeSpaces) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The s suffix on the C0 case makes a std::string whose length counts the embedded zero byte; a
  // plain literal would end at that zero.
  const Case cases[] = {
      {"plain text and Chinese stay", "晴天 - Jay, \"x\" ~", "晴天 - Jay, \"x\" ~"},
      {"terminal title and clear screen", "\x1B]0;PWNED\x07\x1B[2J", " ]0;PWNED  [2J"},
      {"every C0 control", "a\0\x01\t\n\v\f\r\x1B\x1C\x1D\x1E\x1F"s + "b", "a            b"},
      {"DEL",
       "a\x7F"
       "b",
       "a b"},
      {"C1 controls are one space each", "a\u0085b\u009B[2J\u0080\u009F", "a b [2J  "},
      {"no-break space and Latin-1 letters stay", "\u00A0\u00E9\u00FF", "\u00A0\u00E9\u00FF"},
      // 80 to 9F bytes continuing a longer character are not C1.
      {"characters with 80 to 9F inside stay", "丅\u2028\u20AC", "丅\u2028\u20AC"},
      {"a C2 at the very end stays", "a\xC2", "a\xC2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withControlsAsSpaces(Utf8(c.text)), c.expected) << "case: " << c.name;
  }
}

// The expected values show that the apostrophe is chosen from the field's first character before
// controls become spaces. A leading tab or carriage return earns one; a leading line feed does
// not. When quoting also applies, the apostrophe sits inside the quotes.
TEST(TextFields, CsvField) {
  struct Case {
    const char* name;
    std::string field;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "晴天", "晴天"},
      {"empty", "", ""},
      {"comma quotes", "a,b", "\"a,b\""},
      {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line breaks are spaces, no quoting needed", "a\r\nb", "a  b"},
      {"formula", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"plus", "+1", "'+1"},
      {"minus", "-1", "'-1"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"leading tab", "\t=1", "' =1"},
      {"leading carriage return", "\r=1", "' =1"},
      {"leading line feed starts with a space", "\n=1", " =1"},
      {"a formula sign later stays", "a=1", "a=1"},
      {"a leading space stays", " =1", " =1"},
      {"apostrophe inside quoting", "=a,b", "\"'=a,b\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csvField(Utf8(c.field)), c.expected) << "case: " << c.name;
  }
}

// An address that is empty, made only of blanks and controls, or starting with # after such blanks
// yields nullopt. A # further in and an empty title are both accepted.
TEST(TextFields, M3u8Entry) {
  struct Case {
    const char* name;
    SongRow row;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a song", {"a-b", "http://x/1.mp3"}, "#EXTINF:-1,a-b\nhttp://x/1.mp3\n"},
      {"controls as spaces",
       {"a\x1B[2J-b\x0B", "http://x/\f1.mp3"},
       "#EXTINF:-1,a [2J-b \nhttp://x/ 1.mp3\n"},
      {"a hash later in the address stays",
       {"a-b", "http://x/#1"},
       "#EXTINF:-1,a-b\nhttp://x/#1\n"},
      {"an empty title is fine", {"", "u"}, "#EXTINF:-1,\nu\n"},
      {"empty address", {"a-b", ""}, std::nullopt},
      {"address of blanks and controls", {"a-b", " \t\r\x1F"}, std::nullopt},
      {"address that is a tag", {"a-b", "#EXTINF:-1,forged"}, std::nullopt},
      {"address that is a tag after blanks", {"a-b", "\v #EXT-X-KEY:METHOD=NONE"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m3u8Entry(c.row), c.expected) << "case: " << c.name;
  }
}

}  // namespace
