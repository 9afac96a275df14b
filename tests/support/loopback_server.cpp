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

ScriptedAnswer httpAnswer(int status, const std::string& body, bool withContentLength) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  bytes += "Content-Type: text/xml\r\n";
  if (withContentLength) bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  bytes += "Connection: close\r\n\r\n" + body;
  return {bytes, ScriptedAnswer::Then::kClose};
}

std::uint16_t closedLoopbackPort() {
  std::uint16_t port = 0;
  const Socket fd = bindLoopback(kStreamType, port);
  if (fd >= 0) closeSocket(native(fd));  // never listened on: connecting is refused
  return port;
}

LoopbackServer::LoopbackServer(std::vector<ScriptedAnswer> script) : script_(std::move(script)) {
  std::uint16_t wakePort = 0;
  listener_ = bindLoopback(kStreamType, port_);
  wake_ = bindLoopback(kDatagramType, wakePort);
  if (listener_ < 0 || wake_ < 0 || listen(native(listener_), 8) != 0 ||
      !connectToItself(wake_, wakePort)) {
    port_ = 0;  // requests to port 0 fail, which the tests will notice
    return;
  }
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  if (thread_.joinable()) {
    const char byte = 0;
    (void)!send(native(wake_), &byte, 1, 0);
    thread_.join();
  }
  for (Socket fd : {listener_, wake_}) {
    if (fd >= 0) closeSocket(native(fd));
  }
}

std::string LoopbackServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<std::string> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

bool LoopbackServer::stopRequested(Socket socket, short events, int timeoutMs) {
  pollfd fds[2] = {{native(wake_), POLLIN, 0}, {native(socket), events, 0}};
  while (pollSockets(fds, socket >= 0 ? 2 : 1, timeoutMs) < 0 && interrupted()) {
  }
  return (fds[0].revents & POLLIN) != 0;
}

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
    if (sent > 0 && stopRequested(-1, 0, static_cast<int>(answer.pause.count()))) return false;
    while (sent < end) {
      if (stopRequested(connection, POLLOUT, -1)) return false;
      const Transferred n = send(native(connection), answer.bytes.data() + sent,
                                 static_cast<int>(end - sent), kNoSignal);
      if (n < 0 && !wouldBlock() && !interrupted()) return true;  // the client went away
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
  }
  return true;
}

void LoopbackServer::serve() {
  for (std::size_t index = 0;; ++index) {
    if (stopRequested(listener_, POLLIN, -1)) return;
    const auto connection = static_cast<Socket>(acceptConnection(native(listener_)));
    if (connection < 0) continue;
    setNonBlocking(native(connection));

    std::string request;
    const bool complete = readRequest(connection, request);
    if (complete) {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      arrived_.notify_all();
    }
    if (complete && !script_.empty()) {
      const ScriptedAnswer& answer = script_[std::min(index, script_.size() - 1)];
      if (sendAnswer(connection, answer) && answer.then == ScriptedAnswer::Then::kHang) {
        hangUntilStopped(connection);
      }
      shutdown(native(connection), kShutWrite);
    }
    closeSocket(native(connection));
  }
}
