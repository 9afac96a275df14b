/*
 * Checks DownloadProgress case by case. Each case builds a fresh tracker over a song count and
 * reports some songs as finished. It then feeds one batch of in-flight progress and compares the
 * share done and the time-left estimate at a given byte rate.
 */
#include "presenter/download_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

SongResult saved(std::uint64_t bytes) {
  SongResult result;
  result.outcome = SongOutcome::kDone;
  result.bytes = bytes;
  return result;
}

SongResult failed() {
  SongResult result;
  result.outcome = SongOutcome::kHttpStatus;
  result.httpStatus = 404;
  return result;
}

TEST(DownloadProgress, ShareDoneAndTimeLeft) {
  struct Finished {
    std::size_t index;
    SongResult result;
  };
  struct Case {
    const char* name;
    std::size_t songs;
    std::vector<Finished> finished;
    std::vector<SongProgress> moved;
    double rate;
    double fraction;
    std::optional<std::chrono::seconds> left;
  };
  // In the third case, song 0 of two has 250 of 1000 bytes, so the share is 250 / 1000 / 2 =
  // 0.125. The unstarted song is reckoned at the 1000-byte average, which leaves 750 + 1000 = 1750
  // bytes: 7 s at 250 B/s.
  const Case cases[] = {
      {"nothing started", 4, {}, {}, 100, 0, std::nullopt},
      {"no list at all", 0, {}, {}, 100, 1, std::nullopt},
      {"a running song of known size", 2, {}, {{0, 250, 1000}}, 250, 0.125, 7s},
      {"size unknown: songs only, no estimate", 2, {}, {{0, 250, 0}}, 250, 0, std::nullopt},
      {"no rate, no estimate", 2, {}, {{0, 250, 1000}}, 0, 0.125, std::nullopt},
      {"a failure counts whole and leaves nothing to fetch",
       2,
       {{1, failed()}},
       {{0, 500, 1000}},
       100,
       0.75,
       5s},
      {"songs not started count as the average",
       4,
       {{0, saved(3000)}},
       {{1, 0, 1000}},
       1000,
       0.25,
       5s},  // 1000 + 2 x 2000
      {"bytes beyond an announced size do not count twice", 1, {}, {{0, 1200, 1000}}, 10, 1, 0s},
  };
  for (const Case& c : cases) {
    DownloadProgress progress(c.songs);
    for (const Finished& f : c.finished) progress.finished(f.index, f.result);
    progress.moved(c.moved);
    EXPECT_DOUBLE_EQ(progress.fraction(), c.fraction) << "case: " << c.name;
    EXPECT_EQ(progress.timeLeft(c.rate), c.left) << "case: " << c.name;
  }
}

}  // namespace
