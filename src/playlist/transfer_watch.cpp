/*
 * Keeps TransferWatch's three clocks on times the caller passes. requestSent and arrived move the
 * stall and window marks, expired tests them and stays true once set, and untilNextCheck gives the
 * earliest moment any rule could fire.
 */
#include "playlist/transfer_watch.h"

#include <algorithm>

TransferWatch::TransferWatch(const HttpLimits& limits, Clock::time_point startedAt)
    : limits_(limits), deadline_(startedAt + limits.totalTimeout) {}

void TransferWatch::requestSent(Clock::time_point now) {
  lastByteAt_ = now;
  // A request sent again after a redirect keeps the window that is already open.
  if (!windowStart_) windowStart_ = now;
}

void TransferWatch::arrived(std::size_t bytes, Clock::time_point now) {
  lastByteAt_ = now;
  if (!windowStart_) windowStart_ = now;
  windowBytes_ += bytes;
}

bool TransferWatch::expired(Clock::time_point now) {
  if (expired_) return true;
  if (now >= deadline_) return expired_ = true;
  if (lastByteAt_ && now - *lastByteAt_ >= limits_.stallTimeout) return expired_ = true;
  // With 1024 bytes per 30 s window, 500 bytes by the window's end expire the transfer, while 2000
  // bytes open a fresh window.
  if (windowStart_ && now - *windowStart_ >= limits_.lowSpeedWindow) {
    if (windowBytes_ < limits_.lowSpeedBytes) return expired_ = true;
    // Enough came in this window: the next one starts now.
    windowStart_ = now;
    windowBytes_ = 0;
  }
  return false;
}

TransferWatch::Clock::duration TransferWatch::untilNextCheck(Clock::time_point now) const {
  Clock::time_point next = deadline_;
  if (lastByteAt_) next = std::min(next, *lastByteAt_ + limits_.stallTimeout);
  if (windowStart_) next = std::min(next, *windowStart_ + limits_.lowSpeedWindow);
  // Clamped to zero once a moment has already passed.
  return std::max(next - now, Clock::duration::zero());
}
