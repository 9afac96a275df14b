// TransferWatch: the rules that end a transfer which the server drags out.
//
// A server can keep a transfer alive forever by sending a byte now and then:
// each byte defeats a plain stall clock. The watch applies every rule of
// HttpLimits but the connect time-out (libcurl's own) and the size cap:
//  - stall: nothing has arrived for stallTimeout;
//  - low speed: fewer than lowSpeedBytes arrived in a window of lowSpeedWindow;
//  - ceiling: the transfer has lasted totalTimeout in all.
// The stall and low-speed clocks start when the request goes out (reaching
// the server is the connect time-out's business); the ceiling counts from the
// start of the transfer.
//
// A value type with no clock of its own: the caller passes the time, so that
// tests step it and a transfer loop reads the clock once per turn.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "playlist/http_limits.h"

class TransferWatch {
 public:
  using Clock = std::chrono::steady_clock;

  TransferWatch(const HttpLimits& limits, Clock::time_point startedAt);

  // The request went out (again, after a redirect).
  void requestSent(Clock::time_point now);
  // `bytes` of the answer (headers or body) arrived.
  void arrived(std::size_t bytes, Clock::time_point now);

  // True once any rule says the transfer has taken too long; it stays true.
  bool expired(Clock::time_point now);

  // How long from `now` until a rule could next expire the transfer, so that
  // a loop waiting for data knows how long it may sleep.
  Clock::duration untilNextCheck(Clock::time_point now) const;

 private:
  const HttpLimits& limits_;
  Clock::time_point deadline_;
  std::optional<Clock::time_point> lastByteAt_;  // empty until the request goes out
  std::optional<Clock::time_point> windowStart_;
  std::size_t windowBytes_ = 0;
  bool expired_ = false;
};
