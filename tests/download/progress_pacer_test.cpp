#include "download/progress_pacer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A byte arriving every millisecond for a second, as chunks of eight songs
// would: the observer hears of them ten times (at 0, 100, ... 900 ms), the
// first at once.
TEST(ProgressPacer, DeliversAtMostOncePerInterval) {
  ProgressPacer pacer(100ms);
  const Clock::time_point start{};
  std::vector<Clock::duration> deliveries;
  for (auto t = 0ms; t < 1000ms; t += 1ms) {
    for (int song = 0; song < 8; ++song) pacer.changed();
    if (pacer.due(start + t)) {
      pacer.delivered(start + t);
      deliveries.push_back(t);
    }
  }
  ASSERT_EQ(deliveries.size(), 10u);
  for (std::size_t i = 0; i < deliveries.size(); ++i) {
    EXPECT_EQ(deliveries[i], 100ms * static_cast<int>(i)) << "delivery " << i;
  }
}

TEST(ProgressPacer, SaysHowLongUntilTheNextDelivery) {
  ProgressPacer pacer(100ms);
  const Clock::time_point start{};
  EXPECT_EQ(pacer.untilDue(start), Clock::duration::max()) << "nothing changed yet";
  EXPECT_FALSE(pacer.due(start));
  pacer.changed();
  EXPECT_EQ(pacer.untilDue(start), Clock::duration::zero()) << "the first change goes at once";
  pacer.delivered(start);
  EXPECT_EQ(pacer.untilDue(start + 30ms), Clock::duration::max()) << "delivered, nothing new";
  pacer.changed();
  EXPECT_EQ(pacer.untilDue(start + 30ms), 70ms);
  EXPECT_FALSE(pacer.due(start + 99ms));
  EXPECT_TRUE(pacer.due(start + 100ms));
  EXPECT_EQ(pacer.untilDue(start + 250ms), Clock::duration::zero()) << "long overdue";
}

TEST(RateMeter, MeasuresTheLastFewSeconds) {
  const Clock::time_point start{};
  RateMeter meter(start);
  EXPECT_EQ(meter.bytesPerSecond(), 0) << "no time has passed";
  // 1 MB/s for ten seconds, sampled ten times a second...
  std::uint64_t bytes = 0;
  auto t = 0ms;
  for (; t < 10s; t += 100ms) {
    bytes += 100'000;
    meter.sample(start + t + 100ms, bytes);
  }
  EXPECT_NEAR(meter.bytesPerSecond(), 1e6, 1e3);
  // ... then 4 MB/s: after the window the old rate is forgotten.
  for (auto end = t + RateMeter::kWindow; t < end; t += 100ms) {
    bytes += 400'000;
    meter.sample(start + t + 100ms, bytes);
  }
  EXPECT_NEAR(meter.bytesPerSecond(), 4e6, 4e3);
}

}  // namespace
