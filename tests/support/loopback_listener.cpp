#include "support/loopback_listener.h"

#include "support/socket_calls.h"

using namespace loopback;

LoopbackListener::LoopbackListener(int backlog) {
  std::uint16_t port = 0;
  std::uint16_t wakePort = 0;
  listener_ = bindLoopback(kStreamType, port);
  wake_ = bindLoopback(kDatagramType, wakePort);
  // port_ stays 0 unless bind, listen and the self-connect all succeed, so listening() is false
  // after any partial failure; the sockets already opened are still closed by the destructor.
  if (listener_ >= 0 && wake_ >= 0 && listen(native(listener_), backlog) == 0 &&
      connectToItself(wake_, wakePort)) {
    port_ = port;
  }
}

LoopbackListener::~LoopbackListener() {
  for (Socket fd : {listener_, wake_}) {
    if (fd >= 0) closeSocket(native(fd));
  }
}

std::string LoopbackListener::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LoopbackListener::wakeUp() const {
  const char byte = 0;
  (void)!send(native(wake_), &byte, 1, 0);
}

void LoopbackListener::record(std::string request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  arrived_.notify_all();
}

std::vector<std::string> LoopbackListener::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackListener::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}
