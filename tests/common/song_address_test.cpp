/*
 * Checks that addressToOpen and utf8AddressToOpen accept only well-formed http and https addresses
 * and return them as given, with std::nullopt for anything else. One table drives both tests: one
 * feeds each address after converting it to GBK, the other feeds the UTF-8 text directly. Both
 * entry points must therefore give the same answer for every row.
 */
#include "common/song_address.h"

#include <gtest/gtest.h>

#include "common/gbk.h"

namespace {

// One row of the table: opened is the address expected back, or std::nullopt when the address must
// be refused.
struct Case {
  const char* name;
  std::string address;  // UTF-8; the test converts it to the list's GBK
  std::optional<std::string> opened;
};

// The NUL row builds its string with an explicit length of 23, because a plain literal would end
// at the zero byte and the test would never see ".exe".
const Case kCases[] = {
    {"http", "http://music.example/a.mp3", "http://music.example/a.mp3"},
    {"https with port, query and fragment", "https://m.example:8080/p?id=1&fmt=mp3#t",
     "https://m.example:8080/p?id=1&fmt=mp3#t"},
    {"scheme in capitals", "HTTP://M.EXAMPLE/A.MP3", "HTTP://M.EXAMPLE/A.MP3"},
    {"escapes kept", "http://m.example/a%20b.mp3", "http://m.example/a%20b.mp3"},
    {"Chinese escaped as UTF-8", "http://m.example/晴天.mp3",
     "http://m.example/%E6%99%B4%E5%A4%A9.mp3"},
    {"empty", "", std::nullopt},
    {"file", "file:///etc/passwd", std::nullopt},
    {"javascript", "javascript:alert(1)", std::nullopt},
    {"javascript disguised by a leading space", " http://x/", std::nullopt},
    {"a program by its path", "C:\\Windows\\System32\\calc.exe", std::nullopt},
    {"scheme only", "http://", std::nullopt},
    {"no host", "http:///etc/passwd", std::nullopt},
    {"scheme-relative", "//m.example/a.mp3", std::nullopt},
    {"quotes and &", "http://m.example/a.mp3\" & calc.exe & \"", std::nullopt},
    {"single quote", "http://m.example/it's.mp3", std::nullopt},
    {"space", "http://m.example/a b.mp3", std::nullopt},
    {"pipe and caret", "http://m.example/a|b^c", std::nullopt},
    {"angle brackets", "http://m.example/<script>", std::nullopt},
    {"backslash", "http://m.example\\a.mp3", std::nullopt},
    {"line break", "http://m.example/a\n.mp3", std::nullopt},
    {"tab", "http://m.example/\ta.mp3", std::nullopt},
    {"NUL", std::string("http://m.example/a\0.exe", 23), std::nullopt},
    {"broken escape", "http://m.example/a%2", std::nullopt},
    {"escape of non-hex", "http://m.example/a%zz", std::nullopt},
};

// The Chinese row goes in as GBK but must come out percent-escaped as its UTF-8 bytes, so the GBK
// path has to reach the same UTF-8 form as the other test. The streamed name shows which row
// failed, since all rows run in one test.
TEST(AddressToOpen, OpensOnlyWellFormedHttpAddresses) {
  for (const Case& c : kCases) {
    EXPECT_EQ(addressToOpen(utf8ToGbk(c.address)), c.opened) << "case: " << c.name;
  }
}

TEST(AddressToOpen, TakesUtf8AddressesByTheSameRule) {
  for (const Case& c : kCases) {
    EXPECT_EQ(utf8AddressToOpen(c.address), c.opened) << "case: " << c.name;
  }
}

}  // namespace
