#include "common/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
  const Text gbk =
      "QQ\xBA\xC5\xC2\xEB\xA3\xBA"
      "513";  // "QQ号码：513"
  const std::u16string utf16 = gbkToUtf16(gbk);
  EXPECT_EQ(utf16, u"QQ号码：513");
  EXPECT_EQ(utf16ToGbk(utf16), gbk);
  EXPECT_EQ(utf8ToGbk("QQ号码：513"), gbk);
  EXPECT_EQ(gbkToUtf8(gbk).str(), "QQ号码：513");
}

// One table for both converters: ICU on Linux, code page 936 on Windows.
TEST(Gbk, DecodesTheSameOnEveryPlatform) {
  struct Case {
    const char* name;
    Text gbk;
    std::u16string expected;
  };
  const Case cases[] = {
      {"dangling lead byte at the end", "a\x81", u"a\uFFFD"},
      {"lead byte before a line feed keeps the line feed", "\x81\na", u"\uFFFD\na"},
      {"lead byte before a quote keeps the quote", "\x81\"b", u"\uFFFD\"b"},
      {"lead byte before a space keeps the space", "\x81 b", u"\uFFFD b"},
      {"lead byte before 7F keeps it", "\xA1\x7F", u"\uFFFD\x7F"},
      {"byte 80 is the euro sign", "\x80", u"\u20AC"},
      {"byte FF is code page 936's private character", "\xFF", u"\uF8F5"},
      {"A1A4 is the middle dot of code page 936", "\xA1\xA4", u"\u00B7"},
      {"A1AA is the em dash of code page 936", "\xA1\xAA", u"\u2014"},
      {"user-defined area maps to private use", "\xAA\xA1", u"\uE000"},
      {"GBK extension character", "\x81\x40", u"\u4E02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkToUtf16(c.gbk), c.expected) << "case: " << c.name;
  }
}

TEST(Gbk, EncodesWithSubstitutionWhereGbkHasNoCharacter) {
  // Where the two converters legitimately differ, `onWindows` holds what the
  // Windows converter gives and `why` says why; otherwise both give `expected`.
  struct Case {
    const char* name;
    std::u16string utf16;
    Text expected;
    std::optional<Text> onWindows = std::nullopt;
    const char* why = "";
  };
  const Case cases[] = {
      {"latin letters GBK has", u"\u00E9\u0101", "\xA8\xA6\xA8\xA1"},
      {"euro sign", u"\u20AC", "\x80"},
      {"katakana middle dot is not in GBK", u"a\u30FBb", "a?b"},
      {"replacement character is not in GBK", u"\uFFFD", "?"},
      {"a character outside the BMP", u"a\U0001F600b", "a?b", "a??b",
       "ICU substitutes the code point once; Windows substitutes each of its two UTF-16 units"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    const Text expected = c.onWindows.value_or(c.expected);
#else
    const Text expected = c.expected;
#endif
    EXPECT_EQ(utf16ToGbk(c.utf16), expected)
        << "case: " << c.name << (*c.why ? " (" : "") << c.why << (*c.why ? ")" : "");
  }
}

std::vector<std::int32_t> walkedOffsets(std::string_view gbk) {
  GbkCursor cursor(gbk);
  std::vector<std::int32_t> offsets;
  for (std::size_t unit = 0; unit <= cursor.unitCount(); ++unit)
    offsets.push_back(cursor.advanceTo(unit));
  return offsets;
}

// The walk must split a text exactly as the decoder does, valid or not.
TEST(GbkCursor, AgreesWithTheDecoder) {
  struct Case {
    const char* name;
    Text gbk;
    std::vector<std::int32_t> offsets;
  };
  const Case cases[] = {
      {"empty", "", {0}},
      {"ascii and two-byte characters",
       "a\xBA\xC5"
       "b",
       {0, 1, 3, 4}},
      {"dangling lead byte at the end", "b\x81", {0, 1, 2}},
      {"lead byte before a line feed", "\x81\nx", {0, 1, 2, 3}},
      {"lead byte before 7F", "\x81\x7F", {0, 1, 2}},
      {"lead byte before FF", "\x81\xFF", {0, 1, 2}},
      {"lead byte before a lead byte", "\x81\x81\x40", {0, 2, 3}},
      {"80 and FF stand alone",
       "\x80\xFF"
       "a",
       {0, 1, 2, 3}},
      {"FE leads, FF does not", "\xFE\xA1\xFF\xA1", {0, 2, 3, 4}},
      {"trail byte 40 after a lead", "\x81\x40", {0, 2}},
      {"more than eight ascii bytes, then chinese",
       "0123456789\xBA\xC5",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkUnitOffsets(c.gbk), c.offsets) << "case: " << c.name;
    EXPECT_EQ(walkedOffsets(c.gbk), c.offsets) << "case: " << c.name;
    EXPECT_EQ(GbkCursor(c.gbk).unitCount(), gbkToUtf16(c.gbk).size()) << "case: " << c.name;
  }
}

TEST(GbkCursor, JumpsForwardAndStaysAtTheEnd) {
  Text gbk;
  for (int i = 0; i < 1000; ++i) gbk += i % 3 == 0 ? Text("\xBA\xC5") : Text("ab");
  const std::vector<std::int32_t> offsets = gbkUnitOffsets(gbk);
  GbkCursor cursor(gbk);
  for (std::size_t unit = 0; unit < offsets.size(); unit += 37) {
    EXPECT_EQ(cursor.advanceTo(unit), offsets[unit]) << "unit " << unit;
  }
  EXPECT_EQ(cursor.advanceTo(offsets.size() + 5), static_cast<std::int32_t>(gbk.size()));
}

// Each offset asked alone, and all of them in rising order, must be told a
// unit start exactly when the decoder starts a unit there.
TEST(GbkBoundaries, AgreeWithTheDecoder) {
  const struct {
    const char* name;
    Text gbk;
  } cases[] = {
      {"empty", ""},
      {"ascii and two-byte characters",
       "a\xBA\xC5"
       "b"},
      {"trail byte [ after a lead byte", "<\x81[CDATA["},
      {"two lead bytes pair up, the [ after them stands alone", "\x81\x81[x"},
      {"three lead bytes, the last takes the [", "\x81\x81\x81[x"},
      {"lead byte before a line feed stands alone", "\x81\nx"},
      {"lead byte before a blank stands alone", "a\x81 ]]>"},
      {"dangling lead byte at the end", "b\x81"},
      {"80 and FF cannot lead",
       "\x80\xA1\xFF\xA1"
       "a"},
      {"trail letters",
       "\x81"
       "A\xB0"
       "a\xFE"
       "C"},
      {"long run of two-byte characters", "x\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0"},
  };
  for (const auto& c : cases) {
    const std::vector<std::int32_t> offsets = gbkUnitOffsets(c.gbk);
    const auto isUnitStart = [&](std::size_t byte) {
      return std::find(offsets.begin(), offsets.end(), static_cast<std::int32_t>(byte)) !=
             offsets.end();
    };
    GbkBoundaries inOrder(c.gbk);
    for (std::size_t byte = 0; byte <= c.gbk.size() + 1; ++byte) {
      EXPECT_EQ(inOrder.startsUnit(byte), isUnitStart(byte))
          << "case: " << c.name << ", byte " << byte;
      EXPECT_EQ(GbkBoundaries(c.gbk).startsUnit(byte), isUnitStart(byte))
          << "case: " << c.name << ", byte " << byte << " alone";
    }
    // Asked backwards, it starts over rather than answer from where it stands.
    GbkBoundaries backwards(c.gbk);
    for (std::size_t byte = c.gbk.size() + 1; byte-- > 0;) {
      EXPECT_EQ(backwards.startsUnit(byte), isUnitStart(byte))
          << "case: " << c.name << ", byte " << byte << " backwards";
    }
  }
}

// GBK's ASCII is ASCII on both converters: gbkToUtf8 hands such text back as
// it stands, without converting it.
TEST(Gbk, AsciiDecodesToItself) {
  Text ascii;
  std::u16string expected;
  for (int byte = 0; byte < 0x80; ++byte) {
    ascii += static_cast<char>(byte);
    expected += static_cast<char16_t>(byte);
  }
  EXPECT_EQ(gbkToUtf16(ascii), expected);
  EXPECT_EQ(gbkToUtf8(ascii).str(), ascii);
  EXPECT_TRUE(isAscii(ascii));
  EXPECT_FALSE(isAscii(ascii + "\x80"));
}

// The search over GBK bytes rests on this: no byte beyond ASCII, alone or
// with the byte after it, decodes to an ASCII character, nor to one that
// matches an ASCII letter without case (U+017F long s, U+212A Kelvin sign).
// Every lead byte is tried with every byte after it, on both converters.
TEST(Gbk, NoByteBeyondAsciiDecodesToWhatAnAsciiPatternMatches) {
  const auto asciiLike = [](char16_t unit) {
    return unit < 0x80 || unit == 0x017F || unit == 0x212A;
  };
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    const Text alone(1, static_cast<char>(lead));
    for (const char16_t unit : gbkToUtf16(alone)) {
      EXPECT_FALSE(asciiLike(unit)) << "byte " << std::hex << lead;
    }
    if (!isGbkLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int next = 0; next <= 0xFF; ++next) {
      const Text pair{static_cast<char>(lead), static_cast<char>(next)};
      const std::u16string decoded = gbkToUtf16(pair);
      // A byte that cannot trail stands alone, and is what it is.
      const bool trails = gbkDecodedWidth(pair, 0) == 2;
      ASSERT_EQ(decoded.size(), trails ? 1u : 2u) << std::hex << lead << ' ' << next;
      EXPECT_FALSE(asciiLike(decoded[0])) << "bytes " << std::hex << lead << ' ' << next;
      if (!trails) {
        EXPECT_EQ(decoded[1], gbkToUtf16(Text(1, static_cast<char>(next)))[0])
            << "bytes " << std::hex << lead << ' ' << next;
      }
    }
  }
}

// Two threads convert at the same time, over and over for a while. A
// converter shared between them leaks its state from one text into the
// other's: the lead byte left dangling at the end of one thread's text can
// take the other's "@" with it (81 40 is 丂), or make the other's text end in
// half a character, and so can a lone high surrogate when encoding. Such a
// mix-up is rare per conversion, so they convert many times. (ICU is not
// built for ThreadSanitizer, which cannot see into it: the results tell.)
TEST(Gbk, ConvertersArePerThread) {
  struct Case {
    const char* name;
    Text gbk;
    std::u16string decoded;
    std::u16string utf16;
    Text encoded;
  };
  const Case cases[] = {
      {"ending in half a character", "a\x81", u"a\uFFFD", u"a\xD800", "a?"},
      {"starting with a whole one", "@\xBA\xC5", u"@号", u"\u00E9!", "\xA8\xA6!"},
  };
  constexpr auto kDuration = std::chrono::milliseconds(300);
  // A plain counter rather than std::latch, whose wait in MinGW's libstdc++
  // can miss its wake-up under Wine and hang.
  std::atomic<std::size_t> ready{0};
  int conversions[std::size(cases)] = {};
  int wrong[std::size(cases)] = {};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    threads.emplace_back([&, i] {
      const Case& c = cases[i];
      ++ready;
      while (ready.load() < std::size(cases)) std::this_thread::yield();
      const auto until = std::chrono::steady_clock::now() + kDuration;
      while (std::chrono::steady_clock::now() < until) {
        wrong[i] += gbkToUtf16(c.gbk) != c.decoded;
        wrong[i] += utf16ToGbk(c.utf16) != c.encoded;
        conversions[i] += 2;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(wrong[i], 0) << "case: " << cases[i].name << " (wrong among " << conversions[i]
                           << " conversions)";
  }
}

}  // namespace
