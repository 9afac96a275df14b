// The few socket calls where POSIX and Winsock differ, for the tests' HTTP
// servers (test code: the one place where both APIs sit side by side).
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

namespace loopback {
using NativeSocket = SOCKET;
using Transferred = int;
using PollCount = unsigned long;
inline constexpr int kNoSignal = 0;
inline constexpr int kShutWrite = SD_SEND;
inline constexpr int kStreamType = SOCK_STREAM;
inline constexpr int kDatagramType = SOCK_DGRAM;

inline bool socketsStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
inline void closeSocket(NativeSocket socket) { closesocket(socket); }
inline int pollSockets(pollfd* fds, PollCount count, int timeoutMs) {
  return WSAPoll(fds, count, timeoutMs);
}
inline bool interrupted() { return false; }
inline bool wouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
inline void setNonBlocking(NativeSocket socket) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
}
inline NativeSocket acceptConnection(NativeSocket listener) {
  return accept(listener, nullptr, nullptr);
}
}  // namespace loopback
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace loopback {
using NativeSocket = int;
using Transferred = ssize_t;
using PollCount = nfds_t;
inline constexpr int kNoSignal = MSG_NOSIGNAL;
inline constexpr int kShutWrite = SHUT_WR;
inline constexpr int kStreamType = SOCK_STREAM | SOCK_CLOEXEC;
inline constexpr int kDatagramType = SOCK_DGRAM | SOCK_CLOEXEC;

inline bool socketsStarted() { return true; }
inline void closeSocket(NativeSocket socket) { close(socket); }
inline int pollSockets(pollfd* fds, PollCount count, int timeoutMs) {
  return poll(fds, count, timeoutMs);
}
inline bool interrupted() { return errno == EINTR; }
inline bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
inline void setNonBlocking(NativeSocket socket) {
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
}
inline NativeSocket acceptConnection(NativeSocket listener) {
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
}  // namespace loopback
#endif

namespace loopback {

// A socket of either platform: a POSIX descriptor or a Windows SOCKET; -1 is
// none on both.
using Socket = std::intptr_t;

inline NativeSocket native(Socket socket) { return static_cast<NativeSocket>(socket); }

// A socket of `type` bound to a free port on 127.0.0.1, or -1.
inline Socket bindLoopback(int type, std::uint16_t& port) {
  if (!socketsStarted()) return -1;
  const auto fd = static_cast<Socket>(::socket(AF_INET, type, 0));
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the system picks a free port
  socklen_t length = sizeof address;
  if (bind(native(fd), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(native(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closeSocket(native(fd));
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Points a bound UDP socket at its own address, so that a send on it wakes
// whoever polls it.
inline bool connectToItself(Socket socket, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return connect(native(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace loopback
