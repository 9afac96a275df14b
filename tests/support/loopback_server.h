// LoopbackServer: a scripted HTTP server on 127.0.0.1 for the tests.
//
// It listens on a free port, serves one connection at a time on its own
// thread, records each raw request (everything up to the blank line) and
// answers connection n with script[n] (the last entry again for later ones).
// The destructor stops it, also while a connection hangs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_listener.h"

struct ScriptedAnswer {
  enum class Then { kClose, kHang };
  std::string bytes;                   // sent as they are, status line and headers included
  Then then = Then::kClose;            // kHang keeps the connection open (see kLongestHang)
  std::size_t pieces = 1;              // bytes split into this many pieces ...
  std::chrono::milliseconds pause{0};  // ... with this pause before each but the first
  std::size_t headBytes = 0;           // when set, these first bytes go at once, before the pieces
};

// A hanging connection is closed after this long even if nobody stops the
// server, so that a client that does not give up fails its test instead of
// hanging it.
inline constexpr std::chrono::seconds kLongestHang{10};

// A complete answer: status line, Content-Length when asked for, the body.
ScriptedAnswer httpAnswer(int status, const std::string& body, bool withContentLength = true);

class LoopbackServer {
 public:
  using Socket = LoopbackListener::Socket;

  explicit LoopbackServer(std::vector<ScriptedAnswer> script);
  ~LoopbackServer();

  // The server runs a thread and owns sockets: one owner only.
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return sockets_.port(); }
  // "http://127.0.0.1:<port>" followed by `target`.
  std::string url(const std::string& target) const { return sockets_.url(target); }

  std::vector<std::string> requests() const { return sockets_.requests(); }
  // Waits until `count` requests have come in; false after `limit`.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    return sockets_.waitForRequests(count, limit);
  }

 private:
  void serve();
  bool readRequest(Socket connection, std::string& request);
  void hangUntilStopped(Socket connection);
  bool sendAnswer(Socket connection, const ScriptedAnswer& answer);
  bool stopRequested(Socket socket, short events, int timeoutMs);

  std::vector<ScriptedAnswer> script_;
  LoopbackListener sockets_{8};
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
std::uint16_t closedLoopbackPort();
