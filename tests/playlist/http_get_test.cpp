/*
 * Exercises getUrlBytes against LoopbackServer, which is given a script of answers and keeps the
 * requests it receives, so each test can check both the request that went out and the HttpResponse
 * outcome, status and body that came back. testLimits gives short limits so failing transfers end
 * quickly; tests needing other timing copy them and change one field. Platform blocks check proxy
 * discovery, through environment variables off Windows and through the Internet Options registry
 * value on Windows. A raw-socket test on Linux builds a slow connect. Cancellation is driven from
 * a second thread through an atomic flag handed to getUrlBytes.
 */
#include "playlist/http_get.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

#include "support/loopback_server.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// Lets gtest print an HttpOutcome by name when an EXPECT_EQ fails. A value outside the listed
// enumerators falls out of the switch and is printed as its number.
std::ostream& operator<<(std::ostream& out, HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::kComplete:
      return out << "complete";
    case HttpOutcome::kInvalidAddress:
      return out << "invalid address";
    case HttpOutcome::kCannotConnect:
      return out << "cannot connect";
    case HttpOutcome::kTimedOut:
      return out << "timed out";
    case HttpOutcome::kBroken:
      return out << "broken";
    case HttpOutcome::kTooLarge:
      return out << "too large";
    case HttpOutcome::kCancelled:
      return out << "cancelled";
    case HttpOutcome::kInvalidResponse:
      return out << "invalid response";
    case HttpOutcome::kTooManyRedirects:
      return out << "too many redirects";
  }
  return out << "outcome " << static_cast<int>(outcome);
}

namespace {

using namespace std::chrono_literals;

// Short limits so that failing cases end quickly.
HttpLimits testLimits() {
  // The values suit the cases below. 300 ms of silence ends a hanging answer, and the 1,000-byte
  // cap lets cap cases use bodies of only a few thousand bytes.
  HttpLimits limits;
  limits.connectTimeout = 2s;
  limits.stallTimeout = 300ms;
  limits.lowSpeedBytes = 100;
  limits.lowSpeedWindow = 2s;
  limits.maxBodyBytes = 1000;
  return limits;
}

// Converts the body to std::string so EXPECT_EQ compares and prints it as text.
std::string asString(const Text& bytes) { return bytes; }

// Takes everything before the first CRLF, which is the request line; with no CRLF, the whole
// request comes back.
std::string firstLine(const std::string& request) {
  return request.substr(0, request.find("\r\n"));
}

// Each search restarts one byte past the last hit, so overlapping occurrences are counted too.
std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Each case sends one request and checks its request line. Everything from # on is dropped before
// sending, even text a request line could not carry, such as a space or CRLF. Percent escapes go
// out exactly as given, neither decoded nor encoded again.
TEST(GetUrlBytesRequest, IsOneHttp10GetWithAgentAndAccept) {
  struct Case {
    const char* name;
    std::string target;
    std::string requestLine;
  };
  const Case cases[] = {
      {"playlist address", "/fcg-bin/cgi_playlist_xml.fcg?uin=513602947",
       "GET /fcg-bin/cgi_playlist_xml.fcg?uin=513602947 HTTP/1.0"},
      {"hash cuts the rest of the account", "/fcg-bin/cgi_playlist_xml.fcg?uin=513#602947",
       "GET /fcg-bin/cgi_playlist_xml.fcg?uin=513 HTTP/1.0"},
      {"hash right after uin=", "/fcg-bin/cgi_playlist_xml.fcg?uin=#513",
       "GET /fcg-bin/cgi_playlist_xml.fcg?uin= HTTP/1.0"},
      {"hash in the path", "/a#b?uin=1", "GET /a HTTP/1.0"},
      {"what follows a hash is not checked", "/x?uin=1#a b\r\n", "GET /x?uin=1 HTTP/1.0"},
      {"encoded bytes pass untouched", "/x?uin=%20%0D%0A%B0%A1",
       "GET /x?uin=%20%0D%0A%B0%A1 HTTP/1.0"},
  };
  for (const Case& c : cases) {
    // A fresh server per case, so requests() holds only this case's request.
    LoopbackServer server({httpAnswer(200, "ok")});
    const HttpResponse response = getUrlBytes(server.url(c.target), testLimits());
    EXPECT_EQ(response.outcome, HttpOutcome::kComplete) << "case: " << c.name;
    const std::vector<std::string> requests = server.requests();
    // A failing ASSERT leaves the whole test, so the remaining cases are skipped.
    ASSERT_EQ(requests.size(), 1u) << "case: " << c.name;
    const std::string& request = requests[0];
    EXPECT_EQ(firstLine(request), c.requestLine) << "case: " << c.name;
    // The User-Agent line must appear whole and framed by CRLFs, so a header carrying that text
    // plus something more does not pass.
    EXPECT_NE(
        request.find("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"),
        std::string::npos)
        << "case: " << c.name << "\n"
        << request;
    EXPECT_EQ(occurrences(request, "\r\nAccept: "), 1u) << "case: " << c.name << "\n" << request;
    EXPECT_NE(request.find("\r\nAccept: */*\r\n"), std::string::npos) << "case: " << c.name;
    // No cookie header of any kind may go out.
    EXPECT_EQ(request.find("Cookie"), std::string::npos) << "case: " << c.name;
  }
}

#ifndef _WIN32
// Sets or (for nullptr) removes one environment variable of the process.
void setVariable(const char* name, const char* value) {
  // The third setenv argument, 1, overwrites a value that is already set.
  value ? setenv(name, value, 1) : unsetenv(name);
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
 public:
  // Saves each variable's current value, or nullopt when it is unset, before setting it. The old
  // value is copied into a std::string because the pointer getenv returns may not survive the next
  // setenv.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      setVariable(name, value);
    }
  }
  // Sets each saved value back, and unsets the variables that were unset before.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      setVariable(name.c_str(), value ? value->c_str() : nullptr);
    }
  }

 private:
  // Name and earlier value of every variable touched, in the order given.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// On Linux the system's proxy settings are the environment's variables. (On
// Windows they are Internet Options, and the variables are not read.)
TEST(GetUrlBytesRequest, GoesThroughTheProxyTheEnvironmentNames) {
  // The proxy is a loopback server that answers the one forwarded request.
  LoopbackServer proxy({httpAnswer(200, "through the proxy")});
  const std::string proxyUrl = proxy.url("");
  {
    // Only http_proxy is set. The upper-case and all_proxy forms and both no_proxy forms are
    // cleared, so no other setting of the machine decides the route.
    ScopedEnvironment environment({{"http_proxy", proxyUrl.c_str()},
                                   {"HTTP_PROXY", nullptr},
                                   {"all_proxy", nullptr},
                                   {"ALL_PROXY", nullptr},
                                   {"no_proxy", nullptr},
                                   {"NO_PROXY", nullptr}});
    // A .invalid host name cannot be resolved, so a complete answer can only have come through the
    // proxy.
    const HttpResponse response = getUrlBytes("http://songs.invalid/x?uin=1", testLimits());
    EXPECT_EQ(response.outcome, HttpOutcome::kComplete);
    EXPECT_EQ(asString(response.body), "through the proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // A proxied request names the full address in its request line, which is how the proxy learns
    // the target.
    EXPECT_EQ(firstLine(proxy.requests()[0]), "GET http://songs.invalid/x?uin=1 HTTP/1.0");
  }
  // no_proxy sends a host past the proxy, here a dead one.
  LoopbackServer server({httpAnswer(200, "direct")});
  // Nothing listens on the closed port. If no_proxy were ignored, the transfer would end in cannot
  // connect instead of reaching the server.
  const std::string deadProxy = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
  // This environment stays set until the end of the test.
  ScopedEnvironment environment({{"http_proxy", deadProxy.c_str()},
                                 {"HTTP_PROXY", nullptr},
                                 {"no_proxy", "127.0.0.1"},
                                 {"NO_PROXY", nullptr}});
  const HttpResponse response = getUrlBytes(server.url("/x"), testLimits());
  EXPECT_EQ(response.outcome, HttpOutcome::kComplete);
  EXPECT_EQ(asString(response.body), "direct");
}
#endif

// One scripted exchange and what getUrlBytes must return for it. status is 0 when no status line
// was read, as in the never-answers case.
struct AnswerCase {
  const char* name;
  std::vector<ScriptedAnswer> script;
  std::string body;  // expected
  HttpOutcome outcome;
  long status;
};

// Runs every case against its own server with the same limits, comparing outcome, status and body.
void expectAnswers(const AnswerCase* begin, const AnswerCase* end, const HttpLimits& limits) {
  for (const AnswerCase* c = begin; c != end; ++c) {
    LoopbackServer server(c->script);
    const HttpResponse response = getUrlBytes(server.url("/x"), limits);
    EXPECT_EQ(response.outcome, c->outcome) << "case: " << c->name;
    EXPECT_EQ(response.status, c->status) << "case: " << c->name;
    EXPECT_EQ(asString(response.body), c->body) << "case: " << c->name;
  }
}

#ifdef _WIN32
// Internet Options as the control panel keeps them (the connection settings
// blob: a header, then the proxy and the bypass list, each a length and its
// characters), for one test, and put back afterwards.
class ScopedInternetOptions {
 public:
  // Writes the per-user connection settings value in the layout the class comment describes.
  ScopedInternetOptions(const std::string& proxy, const std::string& bypass) {
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
    // Each word is four bytes copied from a uint32_t, so the words land in the machine's byte
    // order.
    std::string blob;
    const auto word = [&blob](std::uint32_t value) {
      blob.append(reinterpret_cast<const char*>(&value), 4);
    };
    word(0x46);  // the settings' version
    word(1);     // a change counter
    word(0x3);   // direct, and through the proxy named
    // Each string is preceded by its byte length and carries no terminator.
    word(static_cast<std::uint32_t>(proxy.size()));
    blob += proxy;
    word(static_cast<std::uint32_t>(bypass.size()));
    blob += bypass;
    blob.append(32, '\0');  // no configuration script, nothing else
    RegSetValueExW(key_, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                   static_cast<DWORD>(blob.size()));
  }
  // Deletes the value and closes the key opened in the constructor.
  ~ScopedInternetOptions() {
    RegDeleteValueW(key_, kValue);
    RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr const wchar_t* kValue = L"DefaultConnectionSettings";
  HKEY key_ = nullptr;
};

TEST(GetUrlBytesRequest, GoesThroughTheProxyOfInternetOptions) {
  // The proxy is named by host and port, without a scheme. <local> bypasses only host names
  // without a dot; songs.invalid has one, so its request goes through the proxy.
  LoopbackServer proxy({httpAnswer(200, "through the proxy")});
  const std::string port = std::to_string(proxy.port());
  ScopedInternetOptions options("127.0.0.1:" + port, "<local>");
  const HttpResponse response = getUrlBytes("http://songs.invalid/x?uin=1", testLimits());
  EXPECT_EQ(response.outcome, HttpOutcome::kComplete);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(firstLine(proxy.requests()[0]), "GET http://songs.invalid/x?uin=1 HTTP/1.0");
}
#endif

// Every ending in which a body arrives hands it back whole. A 404 or 500 is still kComplete with
// the page. A chunked body comes back decoded, and a redirect yields only the final answer's body.
// A connection cut short is kBroken, with the bytes received so far.
TEST(GetUrlBytesAnswer, BodyComesBackWholeWhateverTheStatus) {
  const std::string html = "<html><body>Not here</body></html>";
  const std::string longBody(300'000, 'x');
  // Built with an explicit length so the zero byte and the b after it stay in the string.
  const std::string withZero("a\0b", 3);
  const AnswerCase cases[] = {
      {"with Content-Length",
       {httpAnswer(200, "<xml>songs</xml>")},
       "<xml>songs</xml>",
       HttpOutcome::kComplete,
       200},
      {"without Content-Length",
       {httpAnswer(200, "<xml>songs</xml>", false)},
       "<xml>songs</xml>",
       HttpOutcome::kComplete,
       200},
      {"long body without Content-Length",
       {httpAnswer(200, longBody, false)},
       longBody,
       HttpOutcome::kComplete,
       200},
      {"zero byte inside the body",
       {httpAnswer(200, withZero)},
       withZero,
       HttpOutcome::kComplete,
       200},
      {"empty body", {httpAnswer(200, "")}, "", HttpOutcome::kComplete, 200},
      {"chunked",
       {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n2\r\nef\r\n0\r\n\r\n"}},
       "abcdef",
       HttpOutcome::kComplete,
       200},
      {"404 with html", {httpAnswer(404, html)}, html, HttpOutcome::kComplete, 404},
      {"500 with html", {httpAnswer(500, html, false)}, html, HttpOutcome::kComplete, 500},
      {"redirect followed",
       {{"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n"},
        httpAnswer(200, "moved")},
       "moved",
       HttpOutcome::kComplete,
       200},
      {"broken mid-body",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst forty bytes of a hundred........."}},
       "first forty bytes of a hundred.........",
       HttpOutcome::kBroken,
       200},
      {"broken mid-chunk",
       {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nhalf"}},
       "half",
       HttpOutcome::kBroken,
       200},
  };
  HttpLimits limits = testLimits();
  // Raised above the 300,000-byte body so the cap does not cut it.
  limits.maxBodyBytes = 1'000'000;
  expectAnswers(std::begin(cases), std::end(cases), limits);
}

// With a Content-Length over the cap, the answer is refused before any body byte is kept, hence
// the empty body. A body of exactly the cap without Content-Length completes, so the cap is
// inclusive.
TEST(GetUrlBytesAnswer, TimeOutsAndCap) {
  const std::string overCap(5000, 'y');
  const std::string atCap(1000, 'z');
  const AnswerCase cases[] = {
      {"never answers", {{"", ScriptedAnswer::Then::kHang}}, "", HttpOutcome::kTimedOut, 0},
      {"stalls after part of the body",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npart", ScriptedAnswer::Then::kHang}},
       "part",
       HttpOutcome::kTimedOut,
       200},
      {"over the cap with Content-Length",
       {httpAnswer(200, overCap)},
       "",
       HttpOutcome::kTooLarge,
       200},
      {"exactly the cap", {httpAnswer(200, atCap, false)}, atCap, HttpOutcome::kComplete, 200},
  };
  const auto started = std::chrono::steady_clock::now();
  expectAnswers(std::begin(cases), std::end(cases), testLimits());
  // Each time-out case ends after about 300 ms of silence. 10 s bounds the total, so a time-out
  // that never fires shows up as a failure rather than a hang.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "a time-out did not end the call";
}

// Each byte restarts the stall clock: pieces a quarter of the stall time-out
// apart outlast it without ever stalling that long. A longer time-out than
// the short test limits leaves a loaded machine room between the pieces.
TEST(GetUrlBytesAnswer, SlowButSteadyIsNoStall) {
  // Worked numbers: the stall time-out is 2 s, and the answer is sent in 6 pieces 500 ms apart.
  // Five gaps make about 2.5 s, longer than the stall time-out, while no gap exceeds a quarter of
  // it.
  HttpLimits limits = testLimits();
  limits.stallTimeout = 2s;
  // The body is exactly the cap, so this case also leans on the cap being inclusive.
  const std::string atCap(limits.maxBodyBytes, 'z');
  const AnswerCase cases[] = {
      {"slow but steady",
       {{httpAnswer(200, atCap).bytes, ScriptedAnswer::Then::kClose, 6, limits.stallTimeout / 4}},
       atCap,
       HttpOutcome::kComplete,
       200},
  };
  const auto started = std::chrono::steady_clock::now();
  expectAnswers(std::begin(cases), std::end(cases), limits);
  // Checks the premise: if the pieces had not spread past one stall time-out, the test would prove
  // nothing.
  EXPECT_GT(std::chrono::steady_clock::now() - started, limits.stallTimeout)
      << "the answer came faster than one stall time-out";
}

#ifndef _WIN32
// A connection that takes longer to make than the stall time-out, but less
// than the connect time-out, is not a stall. Linux drops a SYN while the
// listener's accept queue is full, and the client sends it again after about
// a second: a listener with a backlog of 0 and one connection waiting makes
// the connect that slow. (Windows refuses such a connection instead.)
TEST(GetUrlBytesAnswer, SlowConnectionIsNoStall) {
  // Sequence: listen with a backlog of 0, fill it with one unaccepted connection, let the client's
  // first SYN be dropped, then empty the queue so the retried SYN succeeds.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 in the zeroed address lets the system choose a free port, which getsockname reads back
  // below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // This connection occupies the backlog and stays unaccepted until the server thread wakes.
  const int filler = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  std::thread server([listener] {
    std::this_thread::sleep_for(500ms);  // the client's first SYN is gone by now
    // Accepting and closing the filler empties the queue so the client's retried SYN can be taken.
    close(accept(listener, nullptr, nullptr));
    // A client that gave up sends no second SYN: wait for it no longer than 5 s.
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, 5000) != 1) return;
    const int connection = accept(listener, nullptr, nullptr);
    char request[4096];
    (void)recv(connection, request, sizeof request, 0);
    const std::string answer = httpAnswer(200, "ok").bytes;
    (void)send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(connection);
  });
  HttpLimits limits = testLimits();  // a stall time-out of 300 ms
  // A 5 s connect time-out covers the roughly one-second retry, which the 300 ms stall time-out
  // alone would not.
  limits.connectTimeout = 5s;
  const HttpResponse response =
      getUrlBytes("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", limits);
  // Joined before the sockets are closed, because the thread still uses the listener.
  server.join();
  close(filler);
  close(listener);
  EXPECT_EQ(response.outcome, HttpOutcome::kComplete);
  EXPECT_EQ(asString(response.body), "ok");
}
#endif

// A server that sends a little now and then, never stalling, still cannot
// hold the transfer open: the low-speed rule or the ceiling ends it.
TEST(GetUrlBytesAnswer, DraggedOutAnswersTimeOut) {
  // The header is 40 bytes, so the whole answer is 340.
  const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: 300\r\n\r\n";
  const std::string answer = header + std::string(300, 'b');
  HttpLimits limits = testLimits();
  // A 1 s stall time-out is ten times the 100 ms gaps, so no case ever stalls.
  limits.stallTimeout = 1s;
  struct Case {
    const char* name;
    ScriptedAnswer script;
    std::chrono::milliseconds totalTimeout;
  };
  // In the first two cases the 10-minute ceiling is far off, so only the low-speed rule can end
  // them. The third sends 30 pieces 100 ms apart, about 3 s, and the 1.5 s ceiling ends it first.
  const Case cases[] = {
      {"the status line dripped a byte at a time",
       {answer, ScriptedAnswer::Then::kClose, answer.size(), 100ms},
       10min},
      {"the headers at once, then the body a byte at a time",
       {answer, ScriptedAnswer::Then::kClose, 300, 100ms, header.size()},
       10min},
      // 1,000 bytes a second satisfies the low-speed rule; the whole answer
      // would take 3 s.
      {"steady but longer than the ceiling",
       {answer, ScriptedAnswer::Then::kClose, 30, 100ms, header.size()},
       1500ms},
  };
  for (const Case& c : cases) {
    LoopbackServer server({c.script});
    // The same limits object serves every case, so totalTimeout is set anew each time.
    limits.totalTimeout = c.totalTimeout;
    const HttpResponse response = getUrlBytes(server.url("/x"), limits);
    EXPECT_EQ(response.outcome, HttpOutcome::kTimedOut) << "case: " << c.name;
    // Fewer than the 300 declared bytes arrived: the time-out came before the body was complete.
    EXPECT_LT(response.body.size(), 300u) << "case: " << c.name;
  }
}

// None of these may end in kComplete. A status must be three digits after the HTTP name. A
// redirect back to the same address ends in kTooManyRedirects. A redirect to ftp is an invalid
// address, just like an ftp address given directly.
TEST(GetUrlBytesAnswer, AnswersThatAreNotHttpOrGoRoundInCircles) {
  const std::string redirectToSelf =
      "HTTP/1.0 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n";
  struct Case {
    const char* name;
    std::string answer;
    HttpOutcome outcome;
  };
  const Case cases[] = {
      {"no status line", "songs without any header\r\n", HttpOutcome::kInvalidResponse},
      {"not HTTP's name", "XTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
       HttpOutcome::kInvalidResponse},
      {"two-digit status", "HTTP/1.0 20 OK\r\nContent-Length: 2\r\n\r\nok",
       HttpOutcome::kInvalidResponse},
      {"four-digit status", "HTTP/1.0 2000 OK\r\nContent-Length: 2\r\n\r\nok",
       HttpOutcome::kInvalidResponse},
      {"a redirect to itself", redirectToSelf, HttpOutcome::kTooManyRedirects},
      {"a redirect to ftp", "HTTP/1.0 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n\r\n",
       HttpOutcome::kInvalidAddress},
  };
  for (const Case& c : cases) {
    LoopbackServer server({{c.answer}});
    const HttpResponse response = getUrlBytes(server.url("/x"), testLimits());
    EXPECT_EQ(response.outcome, c.outcome) << "case: " << c.name;
  }
}

TEST(GetUrlBytesAnswer, BodyOverTheCapWithoutContentLengthIsCut) {
  // Without Content-Length, the size is only known while reading. So the 50,000-byte body is cut
  // to at most the 1,000-byte cap, and the outcome is kTooLarge.
  LoopbackServer server({httpAnswer(200, std::string(50'000, 'y'), false)});
  const HttpResponse response = getUrlBytes(server.url("/x"), testLimits());
  EXPECT_EQ(response.outcome, HttpOutcome::kTooLarge);
  EXPECT_LE(response.body.size(), testLimits().maxBodyBytes);
}

// Song addresses may be https: both platforms' libcurl has TLS, so such an
// address is sent (here to a port where nothing listens), not refused unsent.
TEST(GetUrlBytesAnswer, HttpsAddressIsSent) {
  // kCannotConnect rather than kInvalidAddress shows the https address was accepted and a
  // connection attempted.
  const std::string url = "https://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x";
  EXPECT_EQ(getUrlBytes(url, testLimits()).outcome, HttpOutcome::kCannotConnect);
}

TEST(GetUrlBytesAnswer, RefusedConnection) {
  const std::string url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x";
  // With no connection there is no status line and no body, so status stays 0.
  const HttpResponse response = getUrlBytes(url, testLimits());
  EXPECT_EQ(response.outcome, HttpOutcome::kCannotConnect);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(response.status, 0);
}

// Each refused address must give kInvalidAddress without reaching the server, which the running
// request count checks after every case.
TEST(GetUrlBytesAddress, BadAddressesAreNotSent) {
  LoopbackServer server({httpAnswer(200, "ok")});
  const std::string base = server.url("");
  // Strips the scheme, leaving host and port.
  const std::string authority = base.substr(std::string("http://").size());
  struct Case {
    const char* name;
    std::string url;
    bool sent;
  };
  // Worked limits: "/x?" is 3 characters, so 2045 q's make a path with query of exactly 2048,
  // which is sent, and 2046 make 2049, which is refused. A user name of 128 passes and one of 129
  // fails, as does a password of 129.
  const Case cases[] = {
      {"empty", "", false},
      {"only a fragment", "#" + base, false},
      {"no scheme", authority + "/x", false},
      {"not http", "ftp://" + authority + "/x", false},
      {"space inside", base + "/x?uin=1 2", false},
      {"path and query of 2048", base + "/x?" + std::string(2045, 'q'), true},
      {"path and query of 2049", base + "/x?" + std::string(2046, 'q'), false},
      {"path of 2049 without query", base + "/" + std::string(2048, 'p'), false},
      {"user name of 128", "http://" + std::string(128, 'u') + "@" + authority + "/x", true},
      {"user name of 129", "http://" + std::string(129, 'u') + "@" + authority + "/x", false},
      {"password of 129", "http://u:" + std::string(129, 'w') + "@" + authority + "/x", false},
  };
  // The number of requests the server should have seen so far; it rises only for cases marked
  // sent.
  std::size_t expectedRequests = 0;
  for (const Case& c : cases) {
    const HttpResponse response = getUrlBytes(c.url, testLimits());
    if (c.sent) {
      ++expectedRequests;
      EXPECT_EQ(response.outcome, HttpOutcome::kComplete) << "case: " << c.name;
    } else {
      EXPECT_EQ(response.outcome, HttpOutcome::kInvalidAddress) << "case: " << c.name;
    }
    EXPECT_EQ(server.requests().size(), expectedRequests) << "case: " << c.name;
  }
}

TEST(GetUrlBytesCancel, EndsAHangingTransferPromptly) {
  // The server sends a status line and then stays silent.
  LoopbackServer server({{"HTTP/1.1 200 OK\r\n", ScriptedAnswer::Then::kHang}});
  HttpLimits limits = testLimits();
  limits.stallTimeout = 60s;  // only the cancel may end it
  std::atomic<bool> cancel{false};
  // Sets the flag once the request has arrived, or after 5 s if it never does, so the cancel lands
  // while the transfer is under way.
  std::thread canceller([&] {
    server.waitForRequests(1, 5s);
    cancel = true;
  });
  const auto started = std::chrono::steady_clock::now();
  const HttpResponse response = getUrlBytes(server.url("/x"), limits, &cancel);
  const auto took = std::chrono::steady_clock::now() - started;
  canceller.join();
  EXPECT_EQ(response.outcome, HttpOutcome::kCancelled);
  EXPECT_EQ(server.requests().size(), 1u);
  // A quarter of the stall time-out: only the cancel can end it that soon.
  EXPECT_LT(took, limits.stallTimeout / 4) << "the cancel flag was not seen";
}

}  // namespace
