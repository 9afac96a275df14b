/*
 * Serves many connections at once from one thread with a poll loop. Each pass, serve builds the
 * poll set from the wake socket, the listener and each connection's phase; step moves one
 * connection along, and accept takes every waiting client. A connection reads until its request
 * head is complete, then answer picks a route, applies any Range start, builds the head and
 * decides where sending stops. Sending is paced by a token bucket per connection when a rate is
 * set, and ends in a close or a hang. mostAtOnce_ is the only state read from other threads, under
 * mutex_.
 */
#include "support/song_server.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "support/socket_calls.h"

using namespace loopback;

namespace {

using Clock = std::chrono::steady_clock;

// What one send may take; with a rate, the least worth waking up for.
constexpr std::size_t kMostPerSend = 256 * 1024;
constexpr std::size_t kLeastPacedSend = 16 * 1024;

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    default:
      return "Whatever";
  }
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The N of a "Range: bytes=N-" header, or -1.
long long rangeStart(std::string_view request) {
  // Only the copy is lowercased, so the header name matches in any case; the number is parsed from
  // the original at the same offset, 15 being the length of "\r\nrange: bytes=".
  std::string folded(request);
  std::transform(folded.begin(), folded.end(), folded.begin(), lower);
  const std::size_t at = folded.find("\r\nrange: bytes=");
  if (at == std::string::npos) return -1;
  const char* first = request.data() + at + 15;
  long long start = -1;
  const auto [end, error] = std::from_chars(first, request.data() + request.size(), start);
  // "bytes=1024-" and "bytes=1024-2047" both give 1024, while "bytes=-500" parses as -500 followed
  // by no '-' and gives -1: only the start of a range is honoured.
  return (error == std::errc() && *end == '-') ? start : -1;
}

// The target of the request line "GET <target> HTTP/1.1".
std::string targetOf(std::string_view request) {
  // For "GET /a/b.mp3?x=1 HTTP/1.1" this gives "/a/b.mp3?x=1".
  const std::size_t start = request.find(' ') + 1;
  const std::size_t end = request.find(' ', start);
  return std::string(request.substr(start, end - start));
}

// The page for unmatched targets; it is never cut, since operator[] in answer adds its cutsLeft_
// count at 0.
const SongRoute kNotFound = [] {
  SongRoute page;
  page.status = 404;
  page.contentType = "text/html";
  page.body = "<!DOCTYPE html><title>404</title>";
  return page;
}();

}  // namespace

// One client's state across poll passes: request fills until its head is complete, then head and
// body go out as one stream counted by sent, up to stopAt; hanging keeps the connection open until
// hangUntil, tokens and refilled are its pacing bucket, and closed marks it for removal after the
// pass.
struct SongServer::Connection {
  Socket socket = -1;
  std::string request;
  bool answering = false;
  std::string head;
  std::string_view body;  // into a route, which outlives the connection
  std::size_t sent = 0;   // of head and body together
  std::size_t stopAt = 0;
  bool hangAfter = false;
  bool hanging = false;
  Clock::time_point hangUntil{};
  double tokens = 0;
  Clock::time_point refilled{};
  bool closed = false;

  std::size_t length() const { return head.size() + body.size(); }
  // Head bytes first; after the head, the body from where sending left off up to stopAt. With a
  // 100-byte head, sent 120 and stopAt 150, this is body.substr(20, 30).
  std::string_view rest() const {
    if (sent < head.size()) return std::string_view(head).substr(sent);
    return body.substr(sent - head.size(), stopAt - sent);
  }
};

SongServer::SongServer(std::map<std::string, SongRoute> routes, std::uint64_t bytesPerSecond)
    : routes_(std::move(routes)), bytesPerSecond_(bytesPerSecond) {
  // cutsLeft_ is keyed by each route's address inside routes_, so it must be filled after the move
  // into the member; route() returns pointers to those same entries.
  for (const auto& [target, song] : routes_) cutsLeft_[&song] = song.cuts;
  if (!sockets_.listening()) return;
  // accept loops until acceptConnection fails, which on a non-blocking listener means no client is
  // left waiting.
  setNonBlocking(native(sockets_.listener()));
  thread_ = std::thread([this] { serve(); });
}

SongServer::~SongServer() {
  if (thread_.joinable()) {
    sockets_.wakeUp();
    thread_.join();
  }
}

std::size_t SongServer::mostAtOnce() const {
  std::lock_guard lock(mutex_);
  return mostAtOnce_;
}

// Tries the exact target, then the target without its query, then the longest route ending in '/'
// that prefixes the path; with routes "/" and "/songs/", "/songs/a.mp3?x" gets "/songs/". Anything
// else gets the 404 page.
const SongRoute* SongServer::route(const std::string& target) const {
  if (const auto found = routes_.find(target); found != routes_.end()) return &found->second;
  const std::string path = target.substr(0, target.find('?'));
  if (const auto found = routes_.find(path); found != routes_.end()) return &found->second;
  const SongRoute* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [prefix, candidate] : routes_) {
    if (prefix.ends_with('/') && path.starts_with(prefix) && prefix.size() > bestLength) {
      best = &candidate;
      bestLength = prefix.size();
    }
  }
  return best != nullptr ? best : &kNotFound;
}

void SongServer::answer(Connection& connection) {
  const std::string target = targetOf(connection.request);
  const SongRoute& song = *route(target);
  // Range is honoured only on routes that accept it and answer 200; other statuses ignore the
  // header.
  const long long start = song.ranges && song.status == 200 ? rangeStart(connection.request) : -1;
  const std::size_t size = song.body.size();

  int status = song.status;
  std::string extra;
  std::string_view body = song.body;
  // A start at or past the end gets 416 with an empty body, and otherwise 206 from start on: a
  // 1000-byte body with start 400 gives "bytes 400-999/1000", unless the route sets its own
  // Content-Range.
  if (start >= 0 && static_cast<std::size_t>(start) >= size) {
    status = 416;
    extra = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
    body = {};
  } else if (start >= 0) {
    status = 206;
    const std::string range = song.contentRange.empty()
                                  ? "bytes " + std::to_string(start) + "-" +
                                        std::to_string(size - 1) + "/" + std::to_string(size)
                                  : song.contentRange;
    extra = "Content-Range: " + range + "\r\n";
    body = body.substr(static_cast<std::size_t>(start));
  }

  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  if (!song.contentType.empty()) head += "Content-Type: " + song.contentType + "\r\n";
  if (!song.location.empty()) head += "Location: " + song.location + "\r\n";
  if (song.ranges) head += "Accept-Ranges: bytes\r\n";
  head += extra;
  // Content-Length counts the body after any range, and a cut below leaves it unchanged, so a cut
  // answer falls short of its own length.
  if (song.contentLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";

  connection.head = std::move(head);
  connection.body = body;
  connection.stopAt = connection.length();
  // While the route has cuts left, each answer uses one and stops cutAfter bytes into the body,
  // counted after the range is applied; with hang set, the connection then stays open.
  if (song.cutAfter < body.size() && cutsLeft_[&song] > 0) {
    --cutsLeft_[&song];
    connection.stopAt = connection.head.size() + song.cutAfter;
    connection.hangAfter = song.hang;
  }
  connection.answering = true;
  connection.refilled = Clock::now();
  // A fresh bucket holds one least-paced send, so the first bytes go out without waiting.
  connection.tokens = static_cast<double>(kLeastPacedSend);
}

void SongServer::accept(std::vector<Connection>& connections) {
  for (;;) {
    const auto socket = static_cast<Socket>(acceptConnection(native(sockets_.listener())));
    if (socket < 0) return;
    setNonBlocking(native(socket));
    Connection connection;
    connection.socket = socket;
    connections.push_back(std::move(connection));
    std::lock_guard lock(mutex_);
    // Stored under the mutex, since mostAtOnce() reads it from other threads.
    mostAtOnce_ = std::max(mostAtOnce_, connections.size());
  }
}

// Moves one connection on after poll said `events`; false once it is done.
bool SongServer::step(Connection& connection, short events, Clock::time_point now) {
  char buffer[4096];
  // Before answering, and while hanging, the connection only reads: first the request, then bytes
  // that are dropped. End of stream or a real error ends it.
  if (!connection.answering || connection.hanging) {
    if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const Transferred n = recv(native(connection.socket), buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && !wouldBlock() && !interrupted())) return false;
      if (n > 0 && !connection.hanging)
        connection.request.append(buffer, static_cast<std::size_t>(n));
    }
    // A hang ends at its deadline, with false, so serve closes the connection.
    if (connection.hanging) return now < connection.hangUntil;
    const std::size_t end = connection.request.find("\r\n\r\n");
    if (end == std::string::npos) return true;
    // Keeps the last header's line break and drops the blank line and any bytes past it before
    // logging.
    connection.request.resize(end + 2);
    sockets_.record(connection.request);
    answer(connection);
  }

  if (bytesPerSecond_ > 0) {
    const std::chrono::duration<double> since = now - connection.refilled;
    // Refills for the time since the last step, capped at max(kMostPerSend / 4, kLeastPacedSend) =
    // 64 KiB; at 32000 bytes per second, 0.5 s adds 16000 tokens.
    connection.tokens = std::min(connection.tokens + since.count() * bytesPerSecond_,
                                 static_cast<double>(std::max(kMostPerSend / 4, kLeastPacedSend)));
    connection.refilled = now;
  }
  std::string_view rest = connection.rest();
  std::size_t most = std::min(rest.size(), kMostPerSend);
  if (bytesPerSecond_ > 0) most = std::min(most, static_cast<std::size_t>(connection.tokens));
  // A paced send goes out only when it finishes the rest or is at least kLeastPacedSend, so a slow
  // rate sends 16 KiB bursts rather than many tiny ones.
  if (most > 0 && (most == rest.size() || most >= kLeastPacedSend || bytesPerSecond_ == 0)) {
    const Transferred n =
        send(native(connection.socket), rest.data(), static_cast<int>(most), kNoSignal);
    if (n < 0 && !wouldBlock() && !interrupted()) return false;  // the client went away
    if (n > 0) {
      connection.sent += static_cast<std::size_t>(n);
      connection.tokens -= static_cast<double>(n);
    }
  }
  // Once everything up to stopAt is out, a normal answer returns false to be closed, and a cut
  // with hang set starts hanging for kLongestHang.
  if (connection.sent < connection.stopAt) return true;
  if (!connection.hangAfter) return false;
  connection.hanging = true;
  connection.hangUntil = now + kLongestHang;
  return true;
}

void SongServer::serve() {
  std::vector<Connection> connections;
  std::vector<pollfd> fds;
  for (;;) {
    const Clock::time_point now = Clock::now();
    // The wake socket and the listener are always fds[0] and fds[1], so connection i sits at fds[i
    // + 2], which the loop after poll relies on.
    fds.assign({{native(sockets_.wake()), POLLIN, 0}, {native(sockets_.listener()), POLLIN, 0}});
    Clock::duration wait = Clock::duration::max();
    for (const Connection& connection : connections) {
      short events = POLLIN;
      if (connection.hanging) {
        wait = std::min<Clock::duration>(wait, connection.hangUntil - now);
      } else if (connection.answering) {
        // Tokens still missing for the next allowed send: with 4000 tokens, 16 KiB left and 32000
        // bytes per second, it polls with no events and waits (16384 - 4000) / 32000 ≈ 0.39 s.
        const double missing = std::min<double>(static_cast<double>(kLeastPacedSend),
                                                static_cast<double>(connection.rest().size())) -
                               connection.tokens;
        if (bytesPerSecond_ == 0 || missing <= 0) {
          events = POLLOUT;
        } else {
          events = 0;  // waits for its tokens
          wait = std::min<Clock::duration>(
              wait, std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(missing / bytesPerSecond_)));
        }
      }
      fds.push_back({native(connection.socket), events, 0});
    }
    // With no deadline the poll waits until a socket or the wake byte is ready; a passed deadline
    // becomes 0, and part milliseconds round up so the pass does not wake before the tokens are
    // there.
    const int timeoutMs = wait == Clock::duration::max()
                              ? -1
                              : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                                     std::max(wait, Clock::duration::zero()))
                                                     .count());
    if (pollSockets(fds.data(), static_cast<PollCount>(fds.size()), timeoutMs) < 0 &&
        !interrupted()) {
      break;
    }
    // A wake byte ends serving before any connection is touched; the sockets still open are closed
    // after the loop.
    if ((fds[0].revents & POLLIN) != 0) break;

    const Clock::time_point after = Clock::now();
    for (std::size_t i = 0; i < connections.size(); ++i) {
      Connection& connection = connections[i];
      const short events = fds[i + 2].revents;
      // Answering connections are stepped on every pass even without events, so a connection whose
      // tokens have refilled can send and a hang can reach its deadline.
      const bool idle = events == 0 && !connection.answering;
      if (idle) continue;
      if (!step(connection, events, after)) {
        shutdown(native(connection.socket), kShutWrite);
        closeSocket(native(connection.socket));
        connection.closed = true;
      }
    }
    // Closed connections are erased only after the loop so fds indices stay valid; new clients are
    // accepted afterwards and join the next pass's poll set.
    std::erase_if(connections, [](const Connection& c) { return c.closed; });
    if ((fds[1].revents & POLLIN) != 0) accept(connections);
  }
  for (const Connection& connection : connections) closeSocket(native(connection.socket));
}
