// The search over GBK bytes against the search over characters, on the same
// pattern, text and options: RegexObject (which takes the byte search where
// it can) and the byte search itself must give exactly what the character
// search gives, or the byte search must give up. Any difference in the
// outcome, the number of matches, or a match's or group's text or position
// is a finding.
//
// The first byte picks the options and the pattern: kPlaylistPattern, or one
// made of items the byte search accepts and a few it refuses. The text is
// made of pieces of playlist markup and of the bytes that trip a byte search:
// lone lead bytes, lead bytes followed by "[", "]", "<", letters or line
// feeds, zero bytes, and raw bytes from the input.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "playlist/playlist_pattern.h"
#include "regex/compiled_pattern.h"
#include "regex/regex_object.h"
#include "regex/search_roads.h"

namespace {

using fuzz::check;
using fuzz::Input;
using fuzz::optionFrom;

constexpr std::string_view kPatternItems[] = {
    "\\[",
    "CDATA",
    "cdata",
    "(",
    ")",
    "(?:",
    ".*?",
    ".*",
    ".+?",
    ".+",
    "\\s",
    "\\d",
    "\\w",
    "\\]",
    "]",
    ">",
    "<",
    "/",
    "x",
    "s",
    "A",
    "^",
    "$",
    "\n",
    " ",
    "!",
    "_",
    "\\.",
    // Refused by the byte search: the character search alone runs them.
    "|",
    "[a]",
    "a?",
    ".",
    "\\S",
    "(?i)",
};

Text patternFrom(Input& in) {
  Text pattern;
  for (int items = in.byte() % 16; items > 0; --items) {
    pattern += kPatternItems[in.byte() % std::size(kPatternItems)];
  }
  return pattern;
}

constexpr std::string_view kTextPieces[] = {
    "[CDATA[",
    "<![CDATA[",
    "[cdata[",
    " ]]></xsinger_name>\n",
    "<xsong_name><![CDATA[",
    " ]]></xsong_name>\n",
    "<xsong_url><![CDATA[",
    " ]]></xsong_url>\n",
    "]]>",
    "]>",
    "</xsong_",
    "\n",
    " ",
    "\t",
    "\r",
    "A",
    "a",
    "s",
    "S",
    "x",
    "_",
    "<",
    "!",
    "7",
    std::string_view("\0", 1),
    // A lead byte and what follows it: a trail that is ASCII, or no trail.
    "\x81[",
    "\xB0]",
    "\xFE<",
    "\x81"
    "A",
    "\x81"
    "a",
    "\xC0s",
    "\x81\n",
    "\x81 ",
    "\x81\x81",
    "\x81",
    "\xFE",
    "\x80",
    "\xFF",
    "\xBA\xC5",
    "\xA3\xC1",
};

Text textFrom(Input& in) {
  Text text;
  while (!in.empty()) {
    const std::uint8_t pick = in.byte();
    if (pick < 0xC0) {
      text += kTextPieces[pick % std::size(kTextPieces)];
    } else {
      text += static_cast<char>(in.byte());
    }
  }
  return text;
}

// Every match and group of `regex` is the one `expected` holds, in text and
// position.
void checkSame(const RegexObject& regex, const Text& text, const MatchSpans& expected) {
  const auto count = static_cast<std::int32_t>(expected.spans.size()) /
                     (expected.perMatch == 0 ? 1 : expected.perMatch);
  check(regex.matchCount() == count);
  for (std::int32_t m = 1; m <= count; ++m) {
    for (std::int32_t g = 0; g < expected.perMatch; ++g) {
      const MatchSpan& span =
          expected.spans[static_cast<std::size_t>((m - 1) * expected.perMatch + g)];
      std::int32_t position = -2;
      const Text found =
          g == 0 ? regex.matchText(m, &position) : regex.subMatchText(m, g, &position);
      check(position == span.begin);
      const Text wanted = span.begin < 0
                              ? Text()
                              : text.substr(static_cast<std::size_t>(span.begin),
                                            static_cast<std::size_t>(span.end - span.begin));
      check(found == wanted);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Input in(data, size);
  const std::uint8_t flags = in.byte();
  const std::uint8_t choice = in.byte();
  const Text pattern = (choice & 1) ? patternFrom(in) : Text(kPlaylistPattern);
  // Both searches get the same step limit, whatever it is: a small one now
  // and then, so that searches trip it, else one that keeps every run short
  // (a pattern of nested runs can take the full limit's seconds).
  const std::uint32_t matchSteps = (choice & 6) == 6 ? 1u + in.byte() * 16u : 200'000u;
  const Text text = textFrom(in);

  const std::optional<bool> caseSensitive = optionFrom(flags, 0);
  const std::optional<bool> multiline = optionFrom(flags, 1);
  const std::optional<bool> global = optionFrom(flags, 2);
  const PatternOptions options{!caseSensitive.value_or(false), multiline.value_or(true)};
  const auto compiled = CompiledPattern::build(pattern, options);

  RegexObject regex;
  regex.setMatchLimit(matchSteps);
  const bool ran = regex.create(pattern, text, caseSensitive, multiline, global);
  if (!compiled) {
    check(!ran && regex.status() == RegexStatus::kBadPattern);
    return 0;
  }

  const SearchLimits limits{matchSteps, RegexObject::kHeapLimitKiB};
  MatchSpans characters;
  const RegexStatus status =
      searchCharacters(*compiled, text, global.value_or(true), limits, characters);
  check(ran == (status == RegexStatus::kOk));
  check(regex.status() == status);
  if (status == RegexStatus::kOk) checkSame(regex, text, characters);

  MatchSpans bytes;
  if (searchBytes(*compiled, text, global.value_or(true), limits, bytes) == ByteSearch::kDone) {
    check(status == RegexStatus::kOk);
    check(bytes.perMatch == characters.perMatch);
    check(bytes.spans.size() == characters.spans.size());
    for (std::size_t i = 0; i < bytes.spans.size(); ++i) {
      check(bytes.spans[i].begin == characters.spans[i].begin);
      check(bytes.spans[i].end == characters.spans[i].end);
    }
  }
  return 0;
}
