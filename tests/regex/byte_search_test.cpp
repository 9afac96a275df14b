// The search over GBK bytes: which patterns may take it, and that it gives
// exactly what the search over characters gives, or gives up.
#include <gtest/gtest.h>

#include "regex/byte_exact_pattern.h"
#include "regex/compiled_pattern.h"
#include "regex/regex_object.h"
#include "regex/search_roads.h"

namespace {

// Each case runs isByteExactPattern alone, without compiling. The cases show the rule for an
// unbounded run (.*, .+, lazy or greedy). It is taken only when what follows it cannot be a GBK
// trail byte: a blank, a digit, $, <, a group opening or the end. Letters, [ and \w can be trail
// bytes, so a run before them is refused.
TEST(ByteExactPattern, TakesOnlyItemsThatCannotTellBytesFromCharacters) {
  struct Case {
    const char* name;
    Text pattern;
    bool accepted;
  };
  // The zero-byte case passes an explicit length of 3 because a plain literal would stop at the
  // zero, and the pattern would read as just "a".
  const Case cases[] = {
      {"empty pattern", "", true},
      {"ASCII letters and marks", "<a href=\"x\">", true},
      {"escaped marks", "\\[CDATA\\[\\]\\]\\.", true},
      {"blank, digit and word classes", "\\s\\d\\w", true},
      {"groups", "(a)(?:b)((c))", true},
      {"anchors", "^a$", true},
      {"lazy run before a blank, in a group", "\\[(.*?)\\s\\]", true},
      {"runs before a digit, $, a low mark and the end", "a.*\\d.+?$.+?<(.*)", true},
      {"a run followed by a group's opening, then a blank", "x.*?(\\s)", true},
      {"line feed in the pattern", "a\nb", true},
      {"a character beyond ASCII", "\xBA\xC5", false},
      {"a lone dot counts one character", "a.b", false},
      {"a counted run", "a.{2}b", false},
      {"a run before a letter, which a trail byte can be", "a.*?b", false},
      {"a run before [, which a trail byte can be", "a.*?\\[", false},
      {"a run before \\w", "a.*?\\w", false},
      {"a run at the end of a group, then a letter", "(.*?)a", false},
      {"two runs in a row", ".*?.*?\\s", false},
      {"a possessive run", ".*+\\s", false},
      {"a question-mark run", ".?\\s", false},
      {"a quantifier on a letter", "ab*", false},
      {"a counted letter", "a{2}", false},
      {"a class", "[ab]", false},
      {"alternation", "a|b", false},
      {"a negated class escape", "\\S", false},
      {"a hex escape", "\\x41", false},
      {"a back reference", "(a)\\1", false},
      {"a lookahead", "(?=a)", false},
      {"an option inside the pattern", "(?i)a", false},
      {"a verb at the start", "(*UCP)\\s", false},
      {"an unclosed group", "(a", false},
      {"a group closed twice", "a)", false},
      {"a trailing backslash", "a\\", false},
      {"a zero byte", Text("a\0b", 3), false},
  };
  // EXPECT rather than ASSERT, so every failing case is reported, each tagged with its name.
  for (const Case& c : cases) {
    EXPECT_EQ(isByteExactPattern(c.pattern), c.accepted) << "case: " << c.name;
  }
}

// What RegexObject and the two searches find, the text and position of every
// match and group, one line each.
std::string describe(const Text& text, const MatchSpans& found) {
  // The spans are flat, with perMatch entries for each match, the whole match first. For "<(.*?)>"
  // over "<a><b>" the first two spans are {0,3} and {1,2}, which print as "0 '<a>'" and "1 'a'".
  std::string out;
  for (const MatchSpan& span : found.spans) {
    // A negative begin marks a group that took no part. It prints as "(none)" so it differs from
    // an empty group, which prints its position and ''.
    if (span.begin < 0) {
      out += "(none)\n";
      continue;
    }
    out += std::to_string(span.begin) + " '" +
           text.substr(static_cast<std::size_t>(span.begin),
                       static_cast<std::size_t>(span.end - span.begin)) +
           "'\n";
  }
  return out;
}

// Rebuilds the same flat list from RegexObject's accessors so its results compare line by line
// with the searches'. Matches count from 1 and group 0 is the whole match. Each end is the
// position plus the byte length of the text, so a match at 4 of length 3 gives {4,7}.
std::string describe(const Text& text, const RegexObject& regex) {
  MatchSpans found;
  found.perMatch = regex.subMatchCount() + 1;
  for (std::int32_t m = 1; m <= regex.matchCount(); ++m) {
    for (std::int32_t g = 0; g < found.perMatch; ++g) {
      std::int32_t position = -1;
      const Text part =
          g == 0 ? regex.matchText(m, &position) : regex.subMatchText(m, g, &position);
      found.spans.push_back(
          position < 0 ? MatchSpan{}
                       : MatchSpan{position, position + static_cast<std::int32_t>(part.size())});
    }
  }
  return describe(text, found);
}

// Patterns the byte search takes, over texts that set its traps: a trail byte
// that reads as "[", "]", "<" or a letter, lone lead bytes, lead bytes that
// pair up. `fallsBack` says whether the byte search must give up on it.
TEST(ByteSearch, FindsWhatTheCharacterSearchFindsOrFallsBack) {
  // An unset `global` becomes true for the two searches. It is passed as nullopt to create, so
  // create's default is checked against an explicit true.
  struct Case {
    const char* name;
    Text pattern;
    Text text;
    bool fallsBack;
    std::optional<bool> global = std::nullopt;
  };
  // Two traced cases. In "\x81\x81[a b" the two lead bytes pair into one character, so "[" starts
  // a character and matches. With three lead bytes, the third takes "[" as its trail, and the byte
  // search must fall back. "<" is below 0x40 and cannot trail, so in "\x81<a>" the lead byte
  // stands alone.
  const Case cases[] = {
      {"plain ASCII", "<(.*?)>", "<a><b>", false},
      {"two-byte characters inside a group", "<(.*?)>", "<\xBA\xC5><\xB0\xA1x>", false},
      {"a trail byte [ starts no match", "\\[(.*?)\\s", "\x81[a b[c d", true},
      {"the [ after two paired lead bytes does", "\\[(.*?)\\s", "\x81\x81[a b", false},
      {"the last of three lead bytes takes the [", "\\[(.*?)\\s", "\x81\x81\x81[a b", true},
      {"a trail byte a matched without case", "A(.*?)\\s",
       "\xB0"
       "a\xB0"
       "A b",
       true},
      {"a trail byte ] before ]>", "\\s\\]>", "x \x81]> ]>", false},
      {"a lone lead byte before a blank ends the run", "<(.*?)\\s", "<a\x81 b", false},
      {"a lone lead byte before a line feed", "^(.*)$", "\x81\nx\x81", false},
      {"< cannot trail: the lead byte before it stands alone", "<(.*?)>", "\x81<a>", false},
      {"a run that ends inside a character", "x.+?", "x\xBA\xC5", true},
      {"nested groups", "((<)(.*?))\\s", "<a\xBA\xC5 <\x81[ b", false},
      {"nested groups, a match inside a character", "((\\[)(.*?))\\s", "\x81[a b", true},
      {"empty matches move on one character", "",
       "a\xBA\xC5"
       "b",
       false},
      {"empty matches around a lone lead byte", "", "\x81\n\x81", false},
      {"only the first match", "\\s(.*?)\\s", " \xBA\xC5 \x81[ x ", false, false},
      {"zero bytes are characters too", "<(.*?)>", Text("<\0>\x81\0<\x81>", 8), false},
  };
  for (const Case& c : cases) {
    const auto compiled = CompiledPattern::build(c.pattern, PatternOptions{});
    ASSERT_TRUE(compiled) << "case: " << c.name;
    // Every case must be a pattern the byte search takes; otherwise the byte road would go
    // untested.
    ASSERT_TRUE(compiled->bytes) << "case: " << c.name << ": the byte search refused the pattern";
    const bool global = c.global.value_or(true);

    MatchSpans characters;
    ASSERT_EQ(searchCharacters(*compiled, c.text, global, SearchLimits{}, characters),
              RegexStatus::kOk)
        << "case: " << c.name;
    MatchSpans bytes;
    // The character search is the reference. Byte results are compared only on kDone; after
    // kFallBack their spans are left unchecked.
    const ByteSearch road = searchBytes(*compiled, c.text, global, SearchLimits{}, bytes);
    EXPECT_EQ(road == ByteSearch::kFallBack, c.fallsBack) << "case: " << c.name;
    if (road == ByteSearch::kDone) {
      EXPECT_EQ(describe(c.text, bytes), describe(c.text, characters)) << "case: " << c.name;
    }
    // RegexObject must give the character search's answer whichever road it takes, fall-back cases
    // included.
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, c.text, std::nullopt, std::nullopt, c.global))
        << "case: " << c.name;
    EXPECT_EQ(describe(c.text, regex), describe(c.text, characters)) << "case: " << c.name;
  }
}

// The byte search takes \s, \d, \w and letters to match ASCII only, as the
// character search does; no byte beyond ASCII may match them, with or without
// case.
TEST(ByteSearch, NoByteBeyondAsciiMatchesAnAsciiItem) {
  const Text patterns[] = {"x\\s", "x\\d", "x\\w", "xs", "xk", "xS", "xK", "x_"};
  for (const Text& pattern : patterns) {
    for (const bool caseSensitive : {false, true}) {
      const auto compiled = CompiledPattern::build(pattern, PatternOptions{!caseSensitive, true});
      ASSERT_TRUE(compiled && compiled->bytes) << pattern;
      for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // The trailing line feed (0x0A) cannot be a trail byte, so the high byte after "x" stands
        // alone as one character.
        const Text text = "x" + Text(1, static_cast<char>(byte)) + "\n";
        MatchSpans bytes;
        // The search must finish on the byte road and find nothing; a fall back would not show
        // that high bytes fail to match.
        ASSERT_EQ(searchBytes(*compiled, text, true, SearchLimits{}, bytes), ByteSearch::kDone);
        EXPECT_TRUE(bytes.spans.empty()) << "pattern " << pattern << ", byte " << std::hex << byte
                                         << (caseSensitive ? ", with case" : ", without case");
      }
    }
  }
}

// With the first limit at 1, the lazy run over 10,000 x's cannot finish, so the byte search
// returns kFallBack. The same search under default limits ends with kDone, which shows the fall
// back came from the limit and not from the pattern.
TEST(ByteSearch, FallsBackWhenItTripsTheStepLimit) {
  const auto compiled = CompiledPattern::build("a(.*?)\\s", PatternOptions{});
  ASSERT_TRUE(compiled && compiled->bytes);
  const Text text = "a" + Text(10'000, 'x') + " ";
  MatchSpans bytes;
  EXPECT_EQ(searchBytes(*compiled, text, true, SearchLimits{1, RegexObject::kHeapLimitKiB}, bytes),
            ByteSearch::kFallBack);
  EXPECT_EQ(searchBytes(*compiled, text, true, SearchLimits{}, bytes), ByteSearch::kDone);
}

}  // namespace
