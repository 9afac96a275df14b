// LoopbackListener: what every test server on 127.0.0.1 has, whatever it
// answers: a listening TCP socket on a free port, a UDP socket connected to
// itself whose datagram wakes the serving thread to stop, and the log of the
// requests that came in.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class LoopbackListener {
 public:
  // A socket of either platform: a POSIX descriptor or a Windows SOCKET;
  // -1 is none on both.
  using Socket = std::intptr_t;

  // Listens with `backlog` waiting connections. On any failure port() is 0:
  // requests to port 0 fail, which the tests notice.
  explicit LoopbackListener(int backlog);
  ~LoopbackListener();  // closes both sockets
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool listening() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `target`.
  std::string url(const std::string& target) const;
  Socket listener() const { return listener_; }
  // Readable once wakeUp() has been called.
  Socket wake() const { return wake_; }
  void wakeUp() const;

  // The request log: the serving thread records, the test reads.
  void record(std::string request);
  std::vector<std::string> requests() const;
  // Waits until `count` requests have come in; false after `limit`.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;

 private:
  Socket listener_ = -1;
  Socket wake_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> requests_;
};
