// RegexObject's two ways of finding every match of a compiled pattern in a
// GBK text. Both give byte offsets in the text.
//
// searchCharacters decodes the whole text to UTF-16 and searches its
// characters: right for every pattern and every text.
//
// searchBytes searches the GBK bytes themselves, with no decoded copy, when
// the pattern has a byte form (CompiledPattern::bytes). Every match's start
// and end and every group's start and end must then fall where a character
// starts; at the first one that does not, and when a search trips the
// engine's limits, it gives up with kFallBack and the caller searches the
// characters instead. When it returns kDone, its matches are exactly those
// of searchCharacters.
//
// Both search left to right without overlap, and after an empty match look
// for a non-empty one at the same place before moving on one character.
#pragma once

#include <cstdint>
#include <string_view>

#include "regex/compiled_pattern.h"
#include "regex/match_spans.h"
#include "regex/regex_object.h"

struct SearchLimits {
  std::uint32_t matchSteps = RegexObject::kMatchLimit;
  std::uint32_t heapKiB = RegexObject::kHeapLimitKiB;
};

// kOk with every match in `out`, or why it failed (`out` then holds nothing
// of use).
RegexStatus searchCharacters(const CompiledPattern& compiled, std::string_view text, bool global,
                             const SearchLimits& limits, MatchSpans& out);

enum class ByteSearch {
  kDone,      // `out` holds every match
  kFallBack,  // search the characters instead
};

ByteSearch searchBytes(const CompiledPattern& compiled, std::string_view text, bool global,
                       const SearchLimits& limits, MatchSpans& out);

// The text with the matches replaced (see RegexObject::replace), always over
// characters; "" when the replacement is malformed or the search fails.
Text replaceCharacters(const CompiledPattern& compiled, std::string_view text,
                       const Text& replacement, bool global, const SearchLimits& limits);
