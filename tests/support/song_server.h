// SongServer: an HTTP server on 127.0.0.1 that serves songs, for the
// download tests and the download benchmark.
//
// Unlike LoopbackServer it serves any number of connections at once, all on
// one thread (poll), and answers each request by its address from a table of
// routes: "Range: bytes=N-" is answered with 206 where the route allows it,
// and an answer can be cut off part-way, then closed or left hanging. Every
// connection can be sent at one fixed rate, as a music host does. Each
// answer says "Connection: close". The destructor stops it; a connection
// left hanging is closed after kLongestHang (loopback_server.h) even so.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"

struct SongRoute {
  int status = 200;
  std::string contentType = "audio/mpeg";  // no Content-Type header when empty
  std::string body;
  bool ranges = true;         // "Range: bytes=N-" gets 206 (416 beyond the end)
  bool contentLength = true;  // else the body ends when the connection closes
  std::string location;       // a Location header when not empty
  std::string contentRange;   // sent with a 206 instead of the true one, when not empty
  // The first `cuts` answers stop after `cutAfter` body bytes; the connection
  // then closes, or with `hang` stays open sending nothing.
  std::size_t cutAfter = SIZE_MAX;
  int cuts = INT_MAX;
  bool hang = false;
};

// Stand-in songs for the routes, for a test to take in with `using`.
namespace stand_in_songs {
// An ID3 tag and `size` bytes in all: music by its first bytes as by its type.
inline std::string mp3(std::size_t size, char fill) {
  std::string bytes = "ID3\x04";
  bytes.resize(size, fill);
  return bytes;
}
// `body` served as audio/mpeg.
inline SongRoute audio(std::string body) {
  SongRoute route;
  route.body = std::move(body);
  return route;
}
// A web page where a song should be: "不是音频文件".
inline SongRoute page() {
  SongRoute route;
  route.contentType = "text/html";
  route.body = "<!DOCTYPE html><title>gone</title>";
  return route;
}
}  // namespace stand_in_songs

class SongServer {
 public:
  // Routes by the request's target: the whole target first (path and
  // query), then the path alone, then the longest route ending in "/" that
  // the path starts with. Anything else gets a 404 page. A `bytesPerSecond`
  // above 0 sends every connection at that rate.
  explicit SongServer(std::map<std::string, SongRoute> routes, std::uint64_t bytesPerSecond = 0);
  ~SongServer();
  SongServer(const SongServer&) = delete;
  SongServer& operator=(const SongServer&) = delete;

  std::uint16_t port() const { return sockets_.port(); }
  // "http://127.0.0.1:<port>" followed by `target`.
  std::string url(const std::string& target) const { return sockets_.url(target); }

  // Each request's head (up to the blank line), in the order they came.
  std::vector<std::string> requests() const { return sockets_.requests(); }
  // Waits until `count` requests have come in; false after `limit`.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    return sockets_.waitForRequests(count, limit);
  }
  // The most connections that were open at the same time.
  std::size_t mostAtOnce() const;

 private:
  struct Connection;

  void serve();
  void accept(std::vector<Connection>& connections);
  void answer(Connection& connection);
  bool step(Connection& connection, short events, std::chrono::steady_clock::time_point now);
  const SongRoute* route(const std::string& target) const;

  std::map<std::string, SongRoute> routes_;
  std::map<const SongRoute*, int> cutsLeft_;  // for the routes' cuts
  std::uint64_t bytesPerSecond_;
  LoopbackListener sockets_{64};
  mutable std::mutex mutex_;  // guards mostAtOnce_
  std::size_t mostAtOnce_ = 0;
  std::thread thread_;
};
