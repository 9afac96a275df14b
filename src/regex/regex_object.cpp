/*
 * Implements RegexObject. `create` resets the results, may rewrite quote markers, and refuses
 * texts too long for 32-bit offsets. It then builds the compiled pattern or reuses the last one,
 * and tries the byte search before falling back to the character search. Every query reads
 * `matches_` as a flat array holding `perMatch` spans per match, addressed by a 1-based match
 * index. A span whose begin is negative is a group that took no part in the match.
 */
#include "regex_object.h"

#include <limits>

#include "common/gbk.h"
#include "regex/compiled_pattern.h"
#include "regex/search_roads.h"

namespace {

// The quote marker "#引号" in GBK.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// Replaces each "#引号" with a double quote, stepping over GBK characters so
// that a marker is only found where a character starts.
Text replaceQuoteMarkers(const Text& pattern) {
  Text out;
  out.reserve(pattern.size());
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (std::string_view(pattern).substr(i, kQuoteMarker.size()) == kQuoteMarker) {
      out += '"';
      i += kQuoteMarker.size();
      continue;
    }
    // Advancing by the width of the character at `i` means the marker comparison above only ever
    // starts on a character start.
    const std::size_t length = gbkCharWidth(pattern, i);
    out.append(pattern, i, length);
    i += length;
  }
  return out;
}

}  // namespace

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject&) = default;
RegexObject& RegexObject::operator=(const RegexObject&) = default;
RegexObject::RegexObject(RegexObject&&) noexcept = default;
RegexObject& RegexObject::operator=(RegexObject&&) noexcept = default;

bool RegexObject::create(const Text& pattern, Text text, std::optional<bool> caseSensitive,
                         std::optional<bool> multiline, std::optional<bool> global,
                         std::optional<bool> replaceQuoteMarker) {
  // Clearing `compiled_` first makes `replace` return "" whenever this call fails, even on the
  // early returns.
  compiled_.reset();
  matches_.clear();
  global_ = global.value_or(true);
  patternText_ = replaceQuoteMarker.value_or(false) ? replaceQuoteMarkers(pattern) : pattern;
  hasPattern_ = true;
  searchedText_ = std::move(text);
  status_ = RegexStatus::kOk;

  // Byte offsets are kept as int32; larger texts are not searched.
  if (searchedText_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return fail(RegexStatus::kSearchFailed);
  }

  // The first field is the negation of `caseSensitive`: omitting it gives false here, so the match
  // ignores case.
  const PatternOptions options{!caseSensitive.value_or(false), multiline.value_or(true)};
  // Compiling, and the JIT above all, costs more than a small search: a
  // pattern run again with the same options reuses what was built for it.
  if (!lastCompiled_ || lastCompiled_->pattern != patternText_ ||
      !(lastCompiled_->options == options)) {
    lastCompiled_ = CompiledPattern::build(patternText_, options);
  }
  if (!lastCompiled_) return fail(RegexStatus::kBadPattern);

  const SearchLimits limits{matchLimit_, kHeapLimitKiB};
  // A kFallBack may leave partial byte results in `matches_`; the character search clears its
  // output before filling it.
  if (searchBytes(*lastCompiled_, searchedText_, global_, limits, matches_) != ByteSearch::kDone) {
    if (const RegexStatus found =
            searchCharacters(*lastCompiled_, searchedText_, global_, limits, matches_);
        found != RegexStatus::kOk) {
      return fail(found);
    }
  }
  // This is set only on success, so `replace` works only after a successful `create`.
  compiled_ = lastCompiled_;
  return true;
}

bool RegexObject::fail(RegexStatus status) {
  status_ = status;
  matches_.clear();
  return false;
}

Text RegexObject::patternText() const { return hasPattern_ ? patternText_ : Text(); }

Text RegexObject::replace(const Text& replacement) const {
  if (!compiled_) return Text();
  return replaceCharacters(*compiled_, searchedText_, replacement, global_,
                           SearchLimits{matchLimit_, kHeapLimitKiB});
}

std::int32_t RegexObject::matchCount() const {
  // For example, a pattern with two groups has `perMatch` 3, so nine spans make three matches.
  return matches_.perMatch == 0
             ? 0
             : static_cast<std::int32_t>(matches_.spans.size()) / matches_.perMatch;
}

const MatchSpan* RegexObject::span(std::int32_t matchIndex, std::int32_t group) const {
  if (matchIndex < 1 || matchIndex > matchCount() || group < 0 || group >= matches_.perMatch) {
    return nullptr;
  }
  // For example, match 2, group 1 with `perMatch` 3 gives index (2−1)·3+1 = 4.
  const MatchSpan& found = matches_.spans[static_cast<std::size_t>(matchIndex - 1) *
                                              static_cast<std::size_t>(matches_.perMatch) +
                                          static_cast<std::size_t>(group)];
  return found.begin < 0 ? nullptr : &found;
}

Text RegexObject::spanText(const MatchSpan* found, std::int32_t* position) const {
  // The position is written even when there is no span, so callers always get a defined value.
  if (position != nullptr) *position = found != nullptr ? found->begin : -1;
  if (found == nullptr) return Text();
  return searchedText_.substr(static_cast<std::size_t>(found->begin),
                              static_cast<std::size_t>(found->end - found->begin));
}

Text RegexObject::matchText(std::int32_t index, std::int32_t* position) const {
  return spanText(span(index, 0), position);
}

Text RegexObject::subMatchText(std::int32_t matchIndex, std::int32_t subIndex,
                               std::int32_t* position) const {
  // Group 0 is the whole match, not a sub-match.
  return spanText(subIndex < 1 ? nullptr : span(matchIndex, subIndex), position);
}

std::int32_t RegexObject::subMatchCount() const {
  // With no matches this returns 0 even when the pattern has groups.
  return matchCount() == 0 ? 0 : matches_.perMatch - 1;
}
