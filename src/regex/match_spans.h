// Where the matches of one search lie in the searched text, as byte offsets.
#pragma once

#include <cstdint>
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
};
