// Where the matches of one search lie in the searched text, as byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// One match or group; begin is -1 when the group took no part.
struct MatchSpan {
  std::int32_t begin = -1;
  std::int32_t end = -1;
};

struct MatchSpans {
  std::int32_t perMatch = 0;     // the whole match plus each group
  std::vector<MatchSpan> spans;  // perMatch entries per match, in match order

  void clear() {
    perMatch = 0;
    spans.clear();
  }

  // Adds one match from PCRE2's offset vector of `pairs` pairs, where an
  // unset group reads PCRE2_UNSET, the largest size_t (in either width).
  void append(const std::size_t* ovector, std::uint32_t pairs) {
    constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();
    for (std::uint32_t g = 0; g < pairs; ++g) {
      const std::size_t begin = ovector[2 * g];
      spans.push_back(begin == kUnset ? MatchSpan{}
                                      : MatchSpan{static_cast<std::int32_t>(begin),
                                                  static_cast<std::int32_t>(ovector[2 * g + 1])});
    }
  }
};
