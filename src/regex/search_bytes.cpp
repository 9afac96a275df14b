// The search over GBK bytes: PCRE2 8-bit, not UTF, with no decoded copy of
// the text. See search_roads.h for when its results are exact.
#include <algorithm>
#include <limits>
#include <type_traits>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "common/gbk.h"
#include "regex/search_roads.h"

// MatchSpans::append reads offset vectors of either width by this.
static_assert(std::is_same_v<PCRE2_SIZE, std::size_t> &&
              PCRE2_UNSET == std::numeric_limits<std::size_t>::max());

namespace {

using MatchDataPtr = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)>;

// Checks that one match's start and end and its groups' starts and ends all
// fall where a character starts.
class BoundaryGuard {
 public:
  explicit BoundaryGuard(std::string_view text) : boundaries_(text) {}

  bool holds(const PCRE2_SIZE* ovector, std::uint32_t pairs) {
    // In the order they stand in the text when groups follow one another, as
    // they do in most patterns: the match's start, each group's start and
    // end, the match's end. Nested groups need sorting, for a forward walk.
    PCRE2_SIZE last = ovector[0];
    bool inOrder = true;
    for (std::uint32_t i = 2; i < 2 * pairs && inOrder; ++i) {
      if (ovector[i] == PCRE2_UNSET) continue;
      inOrder = ovector[i] >= last;
      last = ovector[i];
    }
    if (inOrder && ovector[1] >= last) {
      if (!boundaries_.startsUnit(ovector[0])) return false;
      for (std::uint32_t i = 2; i < 2 * pairs; ++i) {
        if (ovector[i] != PCRE2_UNSET && !boundaries_.startsUnit(ovector[i])) return false;
      }
      return boundaries_.startsUnit(ovector[1]);
    }
    std::vector<PCRE2_SIZE> sorted(ovector, ovector + 2 * pairs);
    sorted.erase(std::remove(sorted.begin(), sorted.end(), PCRE2_UNSET), sorted.end());
    std::sort(sorted.begin(), sorted.end());
    return std::all_of(sorted.begin(), sorted.end(),
                       [this](PCRE2_SIZE at) { return boundaries_.startsUnit(at); });
  }

 private:
  GbkBoundaries boundaries_;
};

}  // namespace

ByteSearch searchBytes(const CompiledPattern& compiled, std::string_view text, bool global,
                       const SearchLimits& limits, MatchSpans& out) {
  out.clear();
  pcre2_code* code = compiled.bytes.get();
  if (code == nullptr) return ByteSearch::kFallBack;
  MatchDataPtr matchData(pcre2_match_data_create_from_pattern(code, nullptr),
                         &pcre2_match_data_free);
  MatchContextPtr matchContext(pcre2_match_context_create(nullptr), &pcre2_match_context_free);
  if (!matchData || !matchContext) return ByteSearch::kFallBack;
  pcre2_set_match_limit(matchContext.get(), limits.matchSteps);
  pcre2_set_heap_limit(matchContext.get(), limits.heapKiB);

  out.perMatch = static_cast<std::int32_t>(compiled.captureCount + 1);
  const auto pairs = static_cast<std::uint32_t>(out.perMatch);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  BoundaryGuard guard(text);
  PCRE2_SIZE start = 0;
  std::uint32_t matchOptions = 0;
  while (start <= text.size()) {
    // Straight into the machine code when there is some, past pcre2_match's
    // checks; the retry after an empty match is anchored, which only the
    // interpreter does.
    const auto match = compiled.bytesJitted && matchOptions == 0 ? &pcre2_jit_match : &pcre2_match;
    const int rc =
        match(code, subject, text.size(), start, matchOptions, matchData.get(), matchContext.get());
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (matchOptions == 0) break;
      // As over characters: move on one character, not one byte.
      matchOptions = 0;
      start += start < text.size() ? gbkDecodedWidth(text, start) : 1;
      continue;
    }
    // A limit, or anything else: the search over characters has the last word.
    if (rc < 0 || !guard.holds(ovector, pairs)) return ByteSearch::kFallBack;
    out.append(ovector, pairs);
    if (!global) break;
    start = ovector[1];
    matchOptions = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  return ByteSearch::kDone;
}
