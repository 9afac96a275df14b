/*
 * Checks TransferWatch, which is built from HttpLimits and a start time, told when a request goes
 * out and when bytes arrive, and asked whether the transfer has expired and how long a loop may
 * wait. Time is simulated from a default clock point, so no test waits.
 */
#include "playlist/transfer_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = TransferWatch::Clock;

// What happens to a transfer, in order: at `at` after its start, `bytes`
// arrive (a request going out when `request` is set).
struct Step {
  std::chrono::milliseconds at;
  std::size_t bytes = 0;
  bool request = false;
};

// The stall is 300 ms, at least 100 bytes are needed per 1000 ms window, and the ceiling is 5000
// ms; every expected time below is worked from these.
HttpLimits limits() {
  HttpLimits l;
  l.stallTimeout = 300ms;
  l.lowSpeedBytes = 100;
  l.lowSpeedWindow = 1000ms;
  l.totalTimeout = 5000ms;
  return l;
}

// Plays `steps` and asks the watch every 10 ms until `until`; returns when it
// first expired, or nothing.
std::optional<std::chrono::milliseconds> expiry(const std::vector<Step>& steps,
                                                std::chrono::milliseconds until) {
  const HttpLimits l = limits();
  const Clock::time_point start{};
  TransferWatch watch(l, start);
  std::size_t next = 0;
  for (std::chrono::milliseconds t = 0ms; t <= until; t += 10ms) {
    // Steps due at or before t are applied before expired is asked, a request before its bytes, so
    // the answer is accurate to one 10 ms tick.
    for (; next < steps.size() && steps[next].at <= t; ++next) {
      if (steps[next].request) watch.requestSent(start + t);
      if (steps[next].bytes > 0) watch.arrived(steps[next].bytes, start + t);
    }
    if (watch.expired(start + t)) return t;
  }
  return std::nullopt;
}

// One byte every `gap` from the request on, until `until`.
std::vector<Step> drip(std::chrono::milliseconds gap, std::chrono::milliseconds until,
                       std::size_t bytes = 1) {
  std::vector<Step> steps{{0ms, 0, true}};
  for (std::chrono::milliseconds t = gap; t <= until; t += gap) steps.push_back({t, bytes});
  return steps;
}

TEST(TransferWatch, EndsEveryWayOfDraggingATransferOut) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::optional<std::chrono::milliseconds> expiresAt;
  };
  // Traced: one byte every 250 ms never stalls, but 4 bytes in the first window is under 100,
  // giving 1000. With 20 bytes every 100 ms, the bytes stop at 4000 and the stall comes at 4300.
  // 5000 bytes early, then 5 bytes in the 1000–2000 window, gives 2000. In the redirect case, the
  // last byte at 750 plus 300 gives 1050.
  const Case cases[] = {
      {"nothing after the request: the stall", {{0ms, 0, true}}, 300ms},
      {"the stall counts from the request, not the start",
       {{2000ms, 0, true}, {2100ms, 5000}},
       2400ms},
      {"a byte before each stall: too slow at the window's end", drip(250ms, 6000ms), 1000ms},
      {"slow but enough in each window, until it falls silent", drip(100ms, 4000ms, 20), 4300ms},
      {"fast for a window, then dripping",
       [] {
         std::vector<Step> s{{0ms, 0, true}, {10ms, 5000}};
         for (auto t = 200ms; t <= 4000ms; t += 200ms) s.push_back({t, 1});
         return s;
       }(),
       2000ms},
      {"enough in every window, but past the ceiling", drip(100ms, 6000ms, 20), 5000ms},
      {"a redirect's request restarts the stall clock",
       {{0ms, 0, true}, {250ms, 200}, {500ms, 0, true}, {750ms, 200}},
       1050ms},
  };
  for (const Case& c : cases) {
    const auto at = expiry(c.steps, 6000ms);
    // The presence check comes first, so the value is only read when both sides have one.
    ASSERT_EQ(at.has_value(), c.expiresAt.has_value())
        << "case: " << c.name << (at ? " expired at " + std::to_string(at->count()) : "");
    if (at) {
      EXPECT_EQ(*at, *c.expiresAt) << "case: " << c.name;
    }
  }
}

TEST(TransferWatch, SaysHowLongALoopMaySleep) {
  const HttpLimits l = limits();
  const Clock::time_point start{};
  TransferWatch watch(l, start);
  // Before any request only the ceiling counts: 5000 − 1000 = 4000.
  EXPECT_EQ(watch.untilNextCheck(start + 1000ms), 4000ms) << "only the ceiling before the request";
  watch.requestSent(start + 1000ms);
  // The stall is due at 1000 + 300 = 1300, which is 200 ms after 1100.
  EXPECT_EQ(watch.untilNextCheck(start + 1100ms), 200ms) << "the stall comes first";
  watch.arrived(500, start + 1250ms);
  // Bytes at 1250 move the stall to 1550, which is 250 ms away and sooner than the window's end at
  // 2000.
  EXPECT_EQ(watch.untilNextCheck(start + 1300ms), 250ms);
  // Past the ceiling the wait is zero, never negative.
  EXPECT_EQ(watch.untilNextCheck(start + 9000ms), Clock::duration::zero());
}

}  // namespace
