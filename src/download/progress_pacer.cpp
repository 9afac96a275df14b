#include "download/progress_pacer.h"

bool ProgressPacer::due(Clock::time_point now) const {
  return changed_ && (!lastDelivery_ || now - *lastDelivery_ >= interval_);
}

void ProgressPacer::delivered(Clock::time_point now) {
  lastDelivery_ = now;
  changed_ = false;
}

ProgressPacer::Clock::duration ProgressPacer::untilDue(Clock::time_point now) const {
  if (!changed_) return Clock::duration::max();
  if (!lastDelivery_) return Clock::duration::zero();
  const Clock::duration waited = now - *lastDelivery_;
  return waited >= interval_ ? Clock::duration::zero() : interval_ - waited;
}

void RateMeter::sample(Clock::time_point now, std::uint64_t totalBytes) {
  samples_.emplace_back(now, totalBytes);
  // Keep one sample at or before the window's start, so the rate always
  // spans the whole window once the download is that old.
  while (samples_.size() > 2 && now - samples_[1].first >= kWindow) samples_.pop_front();
}

double RateMeter::bytesPerSecond() const {
  const auto& [firstTime, firstBytes] = samples_.front();
  const auto& [lastTime, lastBytes] = samples_.back();
  const std::chrono::duration<double> span = lastTime - firstTime;
  if (span.count() <= 0) return 0;
  return static_cast<double>(lastBytes - firstBytes) / span.count();
}
