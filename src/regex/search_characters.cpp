// The search over characters: PCRE2 16-bit, UTF, over the text decoded whole.
#include <algorithm>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "common/gbk.h"
#include "regex/search_roads.h"

namespace {

using MatchDataPtr = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)>;

MatchContextPtr makeMatchContext(const SearchLimits& limits) {
  MatchContextPtr context(pcre2_match_context_create(nullptr), &pcre2_match_context_free);
  if (context) {
    pcre2_set_match_limit(context.get(), limits.matchSteps);
    pcre2_set_heap_limit(context.get(), limits.heapKiB);
  }
  return context;
}

bool isLimitError(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
         rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

PCRE2_SPTR16 codeUnits(std::u16string_view text) {
  return reinterpret_cast<PCRE2_SPTR16>(text.data());
}

// Fills `out` with every match, as positions in `subject` for now.
RegexStatus findMatches(const CompiledPattern& compiled, std::u16string_view subject, bool global,
                        const SearchLimits& limits, MatchSpans& out) {
  pcre2_code* code = compiled.characters.get();
  MatchDataPtr matchData(pcre2_match_data_create_from_pattern(code, nullptr),
                         &pcre2_match_data_free);
  const MatchContextPtr matchContext = makeMatchContext(limits);
  if (!matchData || !matchContext) return RegexStatus::kSearchFailed;

  out.perMatch = static_cast<std::int32_t>(compiled.captureCount + 1);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
  PCRE2_SIZE start = 0;
  std::uint32_t matchOptions = 0;
  while (start <= subject.size()) {
    const int rc =
        pcre2_match(code, codeUnits(subject), subject.size(), start,
                    matchOptions | PCRE2_NO_UTF_CHECK, matchData.get(), matchContext.get());
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (matchOptions == 0) break;
      // No non-empty match where the last empty one stood: move on one character.
      matchOptions = 0;
      ++start;
      continue;
    }
    if (rc < 0) return isLimitError(rc) ? RegexStatus::kLimitExceeded : RegexStatus::kSearchFailed;
    out.append(ovector, static_cast<std::uint32_t>(out.perMatch));
    if (!global) break;
    // After an empty match, look for a non-empty one at the same place first,
    // so that matching always moves forward.
    start = ovector[1];
    matchOptions = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  return RegexStatus::kOk;
}

// Turns the UTF-16 positions in `out` into byte offsets in `text`.
void toByteOffsets(std::string_view text, std::size_t subjectUnits, MatchSpans& out) {
  GbkCursor cursor(text);
  if (cursor.unitCount() != subjectUnits) {
    // The walk disagrees with the decoder: take the decoder's own offsets.
    const std::vector<std::int32_t> offsets = gbkUnitOffsets(text);
    for (MatchSpan& s : out.spans) {
      if (s.begin >= 0)
        s = MatchSpan{offsets[static_cast<std::size_t>(s.begin)],
                      offsets[static_cast<std::size_t>(s.end)]};
    }
    return;
  }
  // One forward walk over the text serves every position once they are in
  // order: a match's start, its groups' ends in turn, then its end.
  std::vector<std::int32_t*> positions;
  positions.reserve(out.spans.size() * 2);
  const auto perMatch = static_cast<std::size_t>(out.perMatch);
  for (std::size_t first = 0; first < out.spans.size(); first += perMatch) {
    positions.push_back(&out.spans[first].begin);
    for (std::size_t g = 1; g < perMatch; ++g) {
      if (out.spans[first + g].begin < 0) continue;
      positions.push_back(&out.spans[first + g].begin);
      positions.push_back(&out.spans[first + g].end);
    }
    positions.push_back(&out.spans[first].end);
  }
  const auto byValue = [](const std::int32_t* a, const std::int32_t* b) { return *a < *b; };
  if (!std::is_sorted(positions.begin(), positions.end(), byValue)) {
    std::stable_sort(positions.begin(), positions.end(), byValue);  // nested groups, lookbehind
  }
  for (std::int32_t* position : positions) {
    *position = cursor.advanceTo(static_cast<std::size_t>(*position));
  }
}

}  // namespace

RegexStatus searchCharacters(const CompiledPattern& compiled, std::string_view text, bool global,
                             const SearchLimits& limits, MatchSpans& out) {
  out.clear();
  std::size_t units = 0;
  {
    const std::u16string subject = gbkToUtf16(text);
    if (const RegexStatus found = findMatches(compiled, subject, global, limits, out);
        found != RegexStatus::kOk) {
      return found;
    }
    units = subject.size();
  }  // the decoded copy goes before the positions are mapped
  toByteOffsets(text, units, out);
  return RegexStatus::kOk;
}

namespace {

// PCRE2 writes the whole match as "$0"; "$&" is the more familiar spelling.
std::u16string translateReplacement(std::u16string_view replacement) {
  std::u16string out;
  out.reserve(replacement.size());
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char16_t c = replacement[i];
    if (c == u'$' && i + 1 < replacement.size()) {
      const char16_t next = replacement[++i];
      out += u'$';
      out += next == u'&' ? u'0' : next;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Text replaceCharacters(const CompiledPattern& compiled, std::string_view text,
                       const Text& replacement, bool global, const SearchLimits& limits) {
  pcre2_code* code = compiled.characters.get();
  const std::u16string subject = gbkToUtf16(text);
  const std::u16string replacement16 = translateReplacement(gbkToUtf16(replacement));

  MatchDataPtr matchData(pcre2_match_data_create_from_pattern(code, nullptr),
                         &pcre2_match_data_free);
  const MatchContextPtr matchContext = makeMatchContext(limits);
  if (!matchData || !matchContext) return Text();
  std::uint32_t options = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  if (global) options |= PCRE2_SUBSTITUTE_GLOBAL;

  // The first call usually fits; when it does not, PCRE2 reports the length needed.
  std::u16string out(subject.size() + replacement16.size() + 64, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(
        code, codeUnits(subject), subject.size(), 0, options | PCRE2_NO_UTF_CHECK, matchData.get(),
        matchContext.get(), codeUnits(replacement16), replacement16.size(),
        reinterpret_cast<PCRE2_UCHAR16*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return utf16ToGbk(out);
    }
    if (rc != PCRE2_ERROR_NOMEMORY) return Text();
    out.resize(length);
  }
  return Text();
}
