// ProgressPacer and RateMeter: how often progress is reported, and the rate
// it shows. Value types without a clock of their own: the caller passes the
// time, so that tests step it and the download loop reads the clock once per
// turn.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

// Coalesces changes into deliveries at least `interval` apart: however many
// songs move and however many chunks arrive, the observer hears of them at
// most once per interval.
class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressPacer(Clock::duration interval) : interval_(interval) {}

  // Something worth reporting happened.
  void changed() { changed_ = true; }
  // True when a change waits and the last delivery is an interval ago (the
  // first change is delivered at once).
  bool due(Clock::time_point now) const;
  // The caller delivered everything that had changed.
  void delivered(Clock::time_point now);
  // How long from `now` until due() can become true; Clock::duration::max()
  // when nothing waits.
  Clock::duration untilDue(Clock::time_point now) const;

 private:
  Clock::duration interval_;
  std::optional<Clock::time_point> lastDelivery_;
  bool changed_ = false;
};

// Bytes per second over the last few seconds, from the running byte count
// sampled now and then.
class RateMeter {
 public:
  using Clock = std::chrono::steady_clock;

  // How far back the rate looks.
  static constexpr std::chrono::seconds kWindow{3};

  explicit RateMeter(Clock::time_point start) { samples_.emplace_back(start, 0); }

  // `totalBytes` have arrived since the start, at `now`.
  void sample(Clock::time_point now, std::uint64_t totalBytes);
  // The rate between the oldest sample in the window and the newest; 0
  // until some time has passed.
  double bytesPerSecond() const;

 private:
  std::deque<std::pair<Clock::time_point, std::uint64_t>> samples_;
};
