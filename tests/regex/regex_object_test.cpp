/*
 * Tests RegexObject, where create compiles a pattern and searches a GBK text in one call, with
 * optional case, multiline, global and quote-marker flags. Results are read back through counts,
 * texts by index, patternText, replace and status. The cases show that a failed create, a tripped
 * limit or no create at all leaves an object that answers zero and empty text. Each create
 * replaces the previous results, and a copy keeps its own.
 */
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include "common/gbk.h"

namespace {

using std::nullopt;

// A flag left as nullopt takes create's default; the cases below show the defaults ignore case,
// are multiline and are global.
struct OptionCase {
  const char* name;
  Text pattern;
  Text text;
  std::optional<bool> caseSensitive;
  std::optional<bool> multiline;
  std::optional<bool> global;
  std::vector<Text> expectedMatches;
};

// Trace for the last case, "x*" over "axx": an empty match at 0 before "a", then "xx" from 1 to 3,
// then an empty match at 3 at the end.
const OptionCase kOptionCases[] = {
    {"defaults ignore case", "ab", "AB ab aB", nullopt, nullopt, nullopt, {"AB", "ab", "aB"}},
    {"case-sensitive when asked", "ab", "AB ab aB", true, nullopt, nullopt, {"ab"}},
    {"case-insensitive when given false", "ab", "AB ab", false, nullopt, nullopt, {"AB", "ab"}},
    {"defaults are multiline", "^x.$", "xa\nxb\nxc", nullopt, nullopt, nullopt,
     {"xa", "xb", "xc"}},
    {"multiline off anchors at the ends only", "^x.$", "xa\nxb\nxc", nullopt, false, nullopt,
     {}},
    {"multiline off, start anchor", "^x.", "xa\nxb", nullopt, false, nullopt, {"xa"}},
    {"global off gives the first match only", "\\d+", "1 22 333", nullopt, nullopt, false,
     {"1"}},
    {"global given true", "\\d+", "1 22 333", nullopt, nullopt, true, {"1", "22", "333"}},
    {"dot stops at a line feed only", "a.b", "a\nb a\rb a\tb", nullopt, nullopt, nullopt,
     {"a\rb", "a\tb"}},
    {"\\s takes each blank", "x\\sy", "x y x\ty x\ny x\ry x\vy x\fy", nullopt, nullopt, nullopt,
     {"x y", "x\ty", "x\ny", "x\ry", "x\vy", "x\fy"}},
    {"lazy quantifier takes as little as it can", "<(.*?)>", "<a><b>", nullopt, nullopt, nullopt,
     {"<a>", "<b>"}},
    {"literal line feed inside the pattern", "a\nb", "a\nb ab", nullopt, nullopt, nullopt,
     {"a\nb"}},
    {"matching is by character, not by byte",  // "号" is BA C5; "\xC5\xBA" must not match "."
     "\xBA\xC5.", "\xBA\xC5\xC5\xBA" "a", nullopt, nullopt, nullopt, {"\xBA\xC5\xC5\xBA"}},
    {"a byte pattern cannot match half a character", "\xC5", "\xBA\xC5", nullopt, nullopt,
     nullopt, {}},
    {"chinese letters ignore case like others", "\xA3\xC1",  // full-width A, matches a
     "\xA3\xE1", nullopt, nullopt, nullopt, {"\xA3\xE1"}},
    {"empty matches move forward", "x*", "axx", nullopt, nullopt, nullopt, {"", "xx", ""}},
};

TEST(RegexObject, OptionsAndSyntax) {
  for (const OptionCase& c : kOptionCases) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, c.text, c.caseSensitive, c.multiline, c.global))
        << "case: " << c.name;
    std::vector<Text> matches;
    // Matches are numbered from 1 through matchCount.
    for (std::int32_t i = 1; i <= regex.matchCount(); ++i) matches.push_back(regex.matchText(i));
    EXPECT_EQ(matches, c.expectedMatches) << "case: " << c.name;
  }
}

// Finding nothing still returns true; only a bad pattern or a tripped limit makes create fail.
TEST(RegexObject, NothingMatchedIsStillASuccessfulRun) {
  RegexObject regex;
  EXPECT_TRUE(regex.create("zzz", "abc"));
  EXPECT_EQ(regex.matchCount(), 0);
  EXPECT_EQ(regex.matchText(1), "");
  EXPECT_EQ(regex.subMatchCount(), 0);
}

TEST(RegexObject, PatternThatDoesNotCompile) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("(a)", "a"));
  // The failed create drops the earlier "(a)" results but still records the new pattern text, and
  // replace then gives empty text.
  EXPECT_FALSE(regex.create("(a", "a a"));
  EXPECT_EQ(regex.matchCount(), 0);
  EXPECT_EQ(regex.matchText(1), "");
  EXPECT_EQ(regex.patternText(), "(a");
  EXPECT_EQ(regex.replace("b"), "");
}

TEST(RegexObject, StatusTellsWhyCreateFailed) {
  RegexObject regex;
  EXPECT_EQ(regex.status(), RegexStatus::kOk);
  EXPECT_FALSE(regex.create("(a", "a"));
  EXPECT_EQ(regex.status(), RegexStatus::kBadPattern);
  EXPECT_TRUE(regex.create("a", "b"));
  EXPECT_EQ(regex.status(), RegexStatus::kOk);
}

// The text has matches at "ab ab" before the long run. They are discarded once the limit trips, so
// no partial results survive.
TEST(RegexObject, RunawayBacktrackingTripsTheLimitAndKeepsNoMatches) {
  // Nested quantifiers over a long run that cannot match backtrack
  // exponentially; the step limit ends the search instead.
  const Text text = "ab ab " + Text(40, 'a') + "!b";
  RegexObject regex;
  EXPECT_FALSE(regex.create("(a+)+b", text));
  EXPECT_EQ(regex.status(), RegexStatus::kLimitExceeded);
  EXPECT_EQ(regex.matchCount(), 0);
  EXPECT_EQ(regex.matchText(1), "");
  EXPECT_EQ(regex.replace("x"), "");
}

// Groups are valid from 1 to subMatchCount and matches from 1 to matchCount. Group 0 through
// subMatchText gives empty text (case {1,0}); the whole match comes only from matchText. This
// pattern has 2 groups, so group 3 is out of range.
TEST(RegexObject, IndexesOutOfRangeGiveEmptyText) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("(a)(b)?", "a ab"));
  ASSERT_EQ(regex.matchCount(), 2);
  const struct {
    std::int32_t match;
    std::int32_t group;
  } cases[] = {{0, 1}, {-1, 1}, {3, 1}, {1, 0}, {1, -1}, {1, 3}, {2, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(regex.subMatchText(c.match, c.group), "")
        << "match " << c.match << " group " << c.group;
  }
  for (std::int32_t index : {0, -1, 3}) EXPECT_EQ(regex.matchText(index), "") << index;
}

TEST(RegexObject, GroupThatTookNoPartIsEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("(a)(b)?", "a ab"));
  EXPECT_EQ(regex.subMatchText(1, 1), "a");
  // Here empty text comes from a group that took no part, and it looks the same as an out-of-range
  // index. Only the position output, -1, tells the two apart.
  EXPECT_EQ(regex.subMatchText(1, 2), "");
  EXPECT_EQ(regex.subMatchText(2, 2), "b");
}

TEST(RegexObject, SecondCreateReplacesTheFirst) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("a", "aaa"));
  ASSERT_EQ(regex.matchCount(), 3);
  ASSERT_TRUE(regex.create("(b)(c)", "bc"));
  EXPECT_EQ(regex.matchCount(), 1);
  EXPECT_EQ(regex.subMatchCount(), 2);
  EXPECT_EQ(regex.matchText(2), "");
  // Replace works on the new text "bc", not on the "aaa" from the first create.
  EXPECT_EQ(regex.replace("x"), "x");
}

TEST(RegexObject, EmptyObjectAnswersNothing) {
  const RegexObject regex;
  EXPECT_EQ(regex.patternText(), "");
  EXPECT_EQ(regex.replace("x"), "");
  EXPECT_EQ(regex.matchCount(), 0);
  EXPECT_EQ(regex.subMatchCount(), 0);
  // The position is preset to 7 to show the empty object writes -1, not just leaves it untouched.
  std::int32_t position = 7;
  EXPECT_EQ(regex.matchText(1, &position), "");
  EXPECT_EQ(position, -1);
}

TEST(RegexObject, QuoteMarker) {
  const Text marker = utf8ToGbk("#引号");
  const Text pattern = "a" + marker + "b" + marker;
  RegexObject regex;

  // With the last argument true, each marker becomes a double quote before compiling, and
  // patternText reports the rewritten pattern. By default, or when given false, the marker stays
  // literal, so "a\"b\"" does not match.
  ASSERT_TRUE(regex.create(pattern, "a\"b\"", nullopt, nullopt, nullopt, true));
  EXPECT_EQ(regex.patternText(), "a\"b\"");
  EXPECT_EQ(regex.matchCount(), 1);

  ASSERT_TRUE(regex.create(pattern, "a\"b\""));
  EXPECT_EQ(regex.patternText(), pattern);
  EXPECT_EQ(regex.matchCount(), 0);

  ASSERT_TRUE(regex.create(pattern, "", nullopt, nullopt, nullopt, false));
  EXPECT_EQ(regex.patternText(), pattern);

  // A marker counts only where a GBK character starts.
  struct Case {
    const char* name;
    Text pattern;
    Text expected;
  };
  // After a lead byte such as B0, the next byte is taken as its trail, so the marker there is not
  // at a character start and stays. 80 and FF stand alone as one-byte characters, so a marker
  // after them is replaced.
  const Case cases[] = {
      {"'#' as the trail byte of B0 starts no marker", "\xB0" + marker, "\xB0" + marker},
      {"marker after a complete character", "\xB0\xA1" + marker, "\xB0\xA1\""},
      {"marker after 80, a one-byte character", "\x80" + marker, "\x80\""},
      {"marker after FF, a one-byte character", "\xFF" + marker, "\xFF\""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(regex.create(c.pattern, "", nullopt, nullopt, nullopt, true)) << c.name;
    EXPECT_EQ(regex.patternText(), c.expected) << "case: " << c.name;
  }
}

TEST(RegexObject, Replace) {
  struct Case {
    const char* name;
    Text pattern;
    std::optional<bool> global;
    Text replacement;
    Text expected;
  };
  // All cases search "foo bo". $n names a group, $& and $0 the whole match, $$ a dollar sign. A
  // reference to a group that does not exist makes replace return empty text.
  const Case cases[] = {
      {"every match when global", "o", nullopt, "0", "f00 b0"},
      {"first match without global", "o", false, "0", "f0o bo"},
      {"group reference", "(f)(o+)", nullopt, "$2$1", "oof bo"},
      {"whole match as $&", "o+", nullopt, "[$&]", "f[oo] b[o]"},
      {"whole match as $0", "b", nullopt, "<$0>", "foo <b>o"},
      {"dollar sign", "b", nullopt, "$$", "foo $o"},
      {"unknown group fails", "b", nullopt, "$7", ""},
      {"gbk replacement", "b", nullopt, "\xBA\xC5", "foo \xBA\xC5o"},
  };
  for (const Case& c : cases) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, "foo bo", nullopt, nullopt, c.global)) << c.name;
    EXPECT_EQ(regex.replace(c.replacement), c.expected) << "case: " << c.name;
  }
}

TEST(RegexObject, SubMatchCountIsTheNumberOfGroups) {
  RegexObject regex;
  // (?:c) captures nothing and is not counted.
  ASSERT_TRUE(regex.create("(a)(b)?(?:c)(d)?", "ac"));
  EXPECT_EQ(regex.subMatchCount(), 3);
  // A pattern with two groups that matches nothing reports 0 groups.
  ASSERT_TRUE(regex.create("(a)(b)", "xx"));
  EXPECT_EQ(regex.subMatchCount(), 0);
}

TEST(RegexObject, TextsAreTheExactBytesOfTheSearchedText) {
  // An invalid byte pair decodes to a replacement character; the match must
  // still give back the original bytes, not a re-encoding of U+FFFD.
  const Text text = "<\x81\x7F\xBA\xC5>";
  RegexObject regex;
  ASSERT_TRUE(regex.create("<(.*)>", text));
  // The pair \x81\x7F is invalid, yet the group still gives back the four bytes as they stand in
  // the text.
  EXPECT_EQ(regex.subMatchText(1, 1), "\x81\x7F\xBA\xC5");
}

TEST(RegexObject, CopiesKeepTheirOwnResults) {
  RegexObject original;
  ASSERT_TRUE(original.create("(\\w)", "ab"));
  RegexObject copy = original;
  ASSERT_TRUE(original.create("x", "y"));
  // The copy keeps its matches of "ab" after the original is recreated. Its replace of each
  // single-character match with "-" gives "--".
  EXPECT_EQ(copy.matchCount(), 2);
  EXPECT_EQ(copy.subMatchText(2, 1), "b");
  EXPECT_EQ(copy.replace("-"), "--");
  EXPECT_EQ(original.matchCount(), 0);
}

}  // namespace
