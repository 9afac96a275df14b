// HttpLimits: how long a transfer may take and how much it may bring. The
// defaults are what the program runs with; tests pass short values.
#pragma once

#include <chrono>
#include <cstddef>

struct HttpLimits {
  // Giving up on a connection that cannot be made (0 leaves libcurl's 300 s).
  std::chrono::milliseconds connectTimeout{10'000};
  // Giving up when no byte has arrived for this long (counted from sending
  // the request, then from the last byte received).
  std::chrono::milliseconds stallTimeout{30'000};
  // Giving up when fewer than lowSpeedBytes arrive in lowSpeedWindow, so that
  // a server dripping a byte now and then cannot hold the transfer open.
  std::size_t lowSpeedBytes = 1024;
  std::chrono::milliseconds lowSpeedWindow{30'000};
  // Giving up when the whole transfer has taken this long, however it goes.
  std::chrono::milliseconds totalTimeout{10 * 60'000};
  // A body longer than this is not accepted.
  std::size_t maxBodyBytes = 64u * 1024 * 1024;
};
