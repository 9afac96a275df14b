/*
 * Runs the scripted server: serve accepts one connection at a time on its thread, reads the
 * request head, logs it, sends the script entry for that pass and then closes or hangs. Every wait
 * goes through stopRequested, which polls the wake socket alongside the socket of interest, so the
 * destructor's wakeUp ends any wait. sendAnswer splits the bytes into timed pieces.
 * closedLoopbackPort gives a port where nothing listens.
 */
#include "support/loopback_server.h"

#include <algorithm>

#include "support/socket_calls.h"

using namespace loopback;

namespace {

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Whatever";
  }
}

}  // namespace

// Without Content-Length a client can find the body's end only when the server closes, which serve
// does right after sending a kClose answer.
ScriptedAnswer httpAnswer(int status, const std::string& body, bool withContentLength) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  bytes += "Content-Type: text/xml\r\n";
  if (withContentLength) bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  bytes += "Connection: close\r\n\r\n" + body;
  return {bytes, ScriptedAnswer::Then::kClose};
}

// The system picks a free port for the bound socket, which is closed without listening; the result
// is 0 if binding failed.
std::uint16_t closedLoopbackPort() {
  std::uint16_t port = 0;
  const Socket fd = bindLoopback(kStreamType, port);
  if (fd >= 0) closeSocket(native(fd));  // never listened on: connecting is refused
  return port;
}

// script_ is filled before the thread starts, and serve reads it without locking; when the
// listener failed, no thread starts and the destructor has nothing to join.
LoopbackServer::LoopbackServer(std::vector<ScriptedAnswer> script) : script_(std::move(script)) {
  if (sockets_.listening()) thread_ = std::thread([this] { serve(); });
}

// wakeUp makes whichever stopRequested poll the thread is in return true, so serve returns;
// joining here keeps the sockets open while the thread still uses them.
LoopbackServer::~LoopbackServer() {
  if (thread_.joinable()) {
    sockets_.wakeUp();
    thread_.join();
  }
}

// With socket -1 only the wake socket is polled, which turns this into a pause that a stop cuts
// short; a negative timeout waits forever and signal-interrupted polls are retried. Only the wake
// socket counts as a stop; readiness of the other socket is left for the caller.
bool LoopbackServer::stopRequested(Socket socket, short events, int timeoutMs) {
  pollfd fds[2] = {{native(sockets_.wake()), POLLIN, 0}, {native(socket), events, 0}};
  while (pollSockets(fds, socket >= 0 ? 2 : 1, timeoutMs) < 0 && interrupted()) {
  }
  return (fds[0].revents & POLLIN) != 0;
}

// Reads until the blank line appears anywhere in what was received, so request may hold bytes past
// it; false on a stop, end of stream or a real error, and serve then neither logs nor answers.
bool LoopbackServer::readRequest(Socket connection, std::string& request) {
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (stopRequested(connection, POLLIN, -1)) return false;
    const Transferred n = recv(native(connection), buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (wouldBlock() || interrupted()) continue;
      return false;
    }
    request.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void LoopbackServer::hangUntilStopped(Socket connection) {
  char buffer[256];
  const auto until = std::chrono::steady_clock::now() + kLongestHang;
  // Leaves when the server stops, the client gives up on the connection or
  // the longest hang is over.
  while (std::chrono::steady_clock::now() < until) {
    // The 50 ms poll timeout lets the deadline be checked even when nothing arrives; bytes the
    // client still sends are read and dropped.
    if (stopRequested(connection, POLLIN, 50)) return;
    const Transferred n = recv(native(connection), buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && !wouldBlock() && !interrupted())) return;
  }
}

// False when the server was told to stop meanwhile.
bool LoopbackServer::sendAnswer(Socket connection, const ScriptedAnswer& answer) {
  // Where each piece ends: the head first when there is one, then the rest
  // in `pieces` pieces of equal size.
  const std::size_t head = std::min(answer.headBytes, answer.bytes.size());
  // For 10 bytes, headBytes 3 and pieces 3: pieceSize = (7 + 2) / 3 = 3, so the ends are 3, 6, 9,
  // 10. When nothing is left after the head, pieceSize is 1 and the loop adds no end, so empty
  // bytes send nothing.
  const std::size_t pieces = std::max<std::size_t>(answer.pieces, 1);
  const std::size_t pieceSize =
      std::max<std::size_t>((answer.bytes.size() - head + pieces - 1) / pieces, 1);
  std::vector<std::size_t> ends;
  if (head > 0) ends.push_back(head);
  for (std::size_t end = head + pieceSize; end - pieceSize < answer.bytes.size();
       end += pieceSize) {
    ends.push_back(std::min(end, answer.bytes.size()));
  }
  std::size_t sent = 0;
  for (const std::size_t end : ends) {
    // The pause comes only before pieces after bytes have gone out, using the wake-only poll so a
    // stop ends it early.
    if (sent > 0 && stopRequested(-1, 0, static_cast<int>(answer.pause.count()))) return false;
    while (sent < end) {
      if (stopRequested(connection, POLLOUT, -1)) return false;
      const Transferred n = send(native(connection), answer.bytes.data() + sent,
                                 static_cast<int>(end - sent), kNoSignal);
      // Returning true rather than false lets serve end the connection its normal way instead of
      // treating it as a stop.
      if (n < 0 && !wouldBlock() && !interrupted()) return true;  // the client went away
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
  }
  return true;
}

void LoopbackServer::serve() {
  // index advances on every pass, including passes whose accept fails; from the last script entry
  // on, that entry is reused.
  for (std::size_t index = 0;; ++index) {
    if (stopRequested(sockets_.listener(), POLLIN, -1)) return;
    const auto connection = static_cast<Socket>(acceptConnection(native(sockets_.listener())));
    if (connection < 0) continue;
    // Non-blocking, so recv and send return at once and all waiting happens in stopRequested's
    // poll, which also watches the wake socket.
    setNonBlocking(native(connection));

    std::string request;
    const bool complete = readRequest(connection, request);
    if (complete) sockets_.record(request);
    if (complete && !script_.empty()) {
      const ScriptedAnswer& answer = script_[std::min(index, script_.size() - 1)];
      if (sendAnswer(connection, answer) && answer.then == ScriptedAnswer::Then::kHang) {
        hangUntilStopped(connection);
      }
      // Shutting down the write side before closing sends the end of stream after the answer, so a
      // body shorter than its Content-Length reaches the client as a transfer cut short.
      shutdown(native(connection), kShutWrite);
    }
    closeSocket(native(connection));
  }
}
