/*
 * Drives fetchPlaylist end to end against LoopbackServer. The account text from the box is
 * trimmed, percent-encoded and appended to urlPrefix, and the page is fetched within settings.http
 * and searched with the caller's RegexObject. Results reach a FetchObserver as batches of songs
 * followed by one outcome. RecordingObserver keeps both, so tests can check order, batch sizes and
 * that nothing comes after the outcome. Cases cover how account text becomes a request line, which
 * endings map to which FetchOutcome, and that a cancelled fetch reports nothing.
 */
#include "playlist/playlist_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "common/gbk.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"

namespace {

using namespace std::chrono_literals;

// Request target the fetch appends the account to; it is 34 characters long.
const std::string kTarget = "/fcg-bin/cgi_playlist_xml.fcg?uin=";

// Small limits for quick failures; tests that serve whole playlists raise the 1,000-byte cap.
FetchSettings settingsFor(const LoopbackServer& server) {
  FetchSettings settings;
  settings.urlPrefix = server.url(kTarget);
  settings.http.connectTimeout = 2s;
  settings.http.stallTimeout = 300ms;
  settings.http.maxBodyBytes = 1000;
  return settings;
}

std::string firstLine(const std::string& request) {
  return request.substr(0, request.find("\r\n"));
}

// Keeps what a fetch reports, in order.
struct RecordingObserver : FetchObserver {
  std::vector<std::vector<Song>> batches;
  std::vector<FetchOutcome> outcomes;
  // Counts calls of either kind made after the first outcome, a second outcome included; every
  // test that checks it expects 0.
  int callsAfterOutcome = 0;

  void onSongs(std::vector<Song> batch) override {
    // The bool adds 1 once an outcome has been recorded.
    callsAfterOutcome += !outcomes.empty();
    batches.push_back(std::move(batch));
  }
  void onOutcome(const FetchOutcome& outcome) override {
    callsAfterOutcome += !outcomes.empty();
    outcomes.push_back(outcome);
  }
  // Joins the batches, in arrival order, into one list.
  std::vector<Song> songs() const {
    std::vector<Song> all;
    for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
    return all;
  }
};

// Spells out a FetchOutcome's fields as numbers for failure messages.
std::string describe(const FetchOutcome& o) {
  return "kind " + std::to_string(static_cast<int>(o.kind)) + " songs " + std::to_string(o.songs) +
         " failure " + std::to_string(static_cast<int>(o.failure)) + " status " +
         std::to_string(o.httpStatus);
}

// Singer and title travel as GBK bytes and come back unchanged. An ampersand in the address is
// kept, and a song with empty singer and title still counts. The blanks around the account are
// trimmed before it goes into the request line.
TEST(FetchPlaylist, SongsComeInDocumentOrderThenTheCount) {
  const std::string body = playlistXml({
      songXml(utf8ToGbk("周杰伦"), utf8ToGbk("晴天"), "http://m/1.mp3"),
      songXml("Eason", utf8ToGbk("十年"), "http://m/2.mp3?a=1&b=2"),
      songXml("", "", "http://m/3.mp3"),
  });
  LoopbackServer server({httpAnswer(200, body)});
  RecordingObserver observer;
  RegexObject regex;
  FetchSettings settings = settingsFor(server);
  // A 1 MiB cap so the playlist document fits.
  settings.http.maxBodyBytes = 1 << 20;

  fetchPlaylist(" 513602947 ", regex, settings, observer, std::atomic<bool>(false));

  const std::vector<Song> expected = {{utf8ToGbk("周杰伦"), utf8ToGbk("晴天"), "http://m/1.mp3"},
                                      {"Eason", utf8ToGbk("十年"), "http://m/2.mp3?a=1&b=2"},
                                      {"", "", "http://m/3.mp3"}};
  EXPECT_EQ(observer.songs(), expected);
  ASSERT_EQ(observer.outcomes.size(), 1u);
  EXPECT_EQ(observer.outcomes[0], FetchOutcome::done(3)) << describe(observer.outcomes[0]);
  // No batch and no second outcome may follow the outcome.
  EXPECT_EQ(observer.callsAfterOutcome, 0);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(firstLine(server.requests()[0]), "GET " + kTarget + "513602947 HTTP/1.0");
}

TEST(FetchPlaylist, ALongPlaylistComesInBoundedBatches) {
  constexpr int kSongs = 1000;
  std::vector<std::string> songs;
  for (int i = 0; i < kSongs; ++i) songs.push_back(songXml("s" + std::to_string(i), "t", "u"));
  LoopbackServer server({httpAnswer(200, playlistXml(songs))});
  RecordingObserver observer;
  RegexObject regex;
  FetchSettings settings = settingsFor(server);
  settings.http.maxBodyBytes = 1 << 20;

  fetchPlaylist("1", regex, settings, observer, std::atomic<bool>(false));

  // Adding kSongBatchSize - 1 before dividing rounds up, giving the fewest batches of at most
  // kSongBatchSize that hold 1,000 songs.
  EXPECT_EQ(observer.batches.size(), (kSongs + kSongBatchSize - 1) / kSongBatchSize);
  for (const auto& batch : observer.batches) {
    EXPECT_FALSE(batch.empty());
    EXPECT_LE(batch.size(), kSongBatchSize);
  }
  const std::vector<Song> all = observer.songs();
  ASSERT_EQ(all.size(), std::size_t{kSongs});
  // The singers s0 to s999 must come back in order across batch boundaries.
  for (int i = 0; i < kSongs; ++i)
    ASSERT_EQ(all[static_cast<std::size_t>(i)].singer, "s" + std::to_string(i));
  ASSERT_EQ(observer.outcomes.size(), 1u);
  EXPECT_EQ(observer.outcomes[0], FetchOutcome::done(kSongs));
}

// A request target that can travel in one request line: printable ASCII
// without blanks.
bool isSafeTarget(const std::string& target) {
  // Only bytes above space and below DEL pass. Where char is signed, bytes from 0x80 up are
  // negative and fail the first test; otherwise they fail the second.
  return std::all_of(target.begin(), target.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Every case either sends one request whose target is printable ASCII without blanks, or sends
// none and reports kInvalidAddress. Only ASCII and full-width spaces are trimmed at the ends. A
// tab is kept and encoded, and a full-width space inside becomes its two GBK bytes encoded. A lead
// byte with nothing after it is dropped. GBK trail bytes in the ASCII range are encoded with their
// lead byte, never read as characters of their own.
TEST(FetchPlaylist, AccountTextBecomesOneSafeRequestLine) {
  // The target before the account takes 34 of the 2048 characters a path
  // with its query may have.
  const std::size_t longestAccount = 2048 - kTarget.size();
  struct Case {
    const char* name;
    Text box;                            // GBK
    std::optional<std::string> account;  // as it must appear after "uin="; none: nothing is sent
  };
  const Case cases[] = {
      {"digits", "513602947", "513602947"},
      {"ascii spaces trimmed", "  513602947 ", "513602947"},
      {"full-width spaces trimmed", utf8ToGbk("　513602947　"), "513602947"},
      {"mixed blanks trimmed", utf8ToGbk(" 　 513　 "), "513"},
      {"only blanks", utf8ToGbk(" 　 "), ""},
      {"full-width space inside encoded", utf8ToGbk("513　602"), "513%A1%A1602"},
      {"tab kept and encoded", "\t513602947\t", "%09513602947%09"},
      {"inner space encoded", "513 602", "513%20602"},
      {"line break cannot add a header", "513\r\nHost: x", "513%0D%0AHost%3A%20x"},
      {"bare line feed", "513\n", "513%0A"},
      {"bare carriage return", "\r513", "%0D513"},
      {"hash ends the address", "513#602", "513"},
      {"hash first sends no account", "#513", ""},
      {"percent signs encoded", "%41%", "%2541%25"},
      {"ampersand cannot add a parameter", "513&uin=1", "513%26uin%3D1"},
      {"question mark encoded", "513?", "513%3F"},
      {"GBK bytes encoded", utf8ToGbk("啊1"), "%B0%A11"},
      {"GBK trail byte that is ASCII encoded", "\x81\x40\x81\x5C", "%81%40%81%5C"},
      {"full-width digits encoded", utf8ToGbk("５１３"), "%A3%B5%A3%B1%A3%B3"},
      {"dangling lead byte dropped", "513\xB0", "513"},
      {"unreserved marks kept", "aZ-._~", "aZ-._~"},
      {"reserved marks encoded", "1+2/3?&=%", "1%2B2%2F3%3F%26%3D%25"},
      {"longest account that fits", std::string(longestAccount, '1'),
       std::string(longestAccount, '1')},
      {"one character over", std::string(longestAccount + 1, '1'), std::nullopt},
      {"10,000 digits", std::string(10'000, '7'), std::nullopt},
      {"10,000 characters of GBK",
       [] {
         // 10,000 two-byte GBK characters, 20,000 bytes in all.
         Text t;
         for (int i = 0; i < 10'000; ++i) t += "\xB0\xA1";
         return t;
       }(),
       std::nullopt},
      {"empty box", "", ""},
  };
  for (const Case& c : cases) {
    LoopbackServer server({httpAnswer(200, "")});
    RecordingObserver observer;
    RegexObject regex;
    // A fresh server, observer and regex per case, so nothing carries over between cases.
    fetchPlaylist(c.box, regex, settingsFor(server), observer, std::atomic<bool>(false));
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(observer.outcomes.size(), 1u) << "case: " << c.name;
    // No account expected: nothing may reach the server, and the fetch reports an invalid address.
    if (!c.account) {
      EXPECT_TRUE(requests.empty()) << "case: " << c.name;
      EXPECT_EQ(observer.outcomes[0], FetchOutcome::failed(FetchFailure::kInvalidAddress))
          << "case: " << c.name;
      continue;
    }
    ASSERT_EQ(requests.size(), 1u) << "case: " << c.name;
    const std::string line = firstLine(requests[0]);
    EXPECT_EQ(line, "GET " + kTarget + *c.account + " HTTP/1.0") << "case: " << c.name;
    ASSERT_TRUE(line.starts_with("GET ") && line.ends_with(" HTTP/1.0")) << "case: " << c.name;
    // 4 strips "GET ", and 13 strips that plus the 9 characters of " HTTP/1.0", leaving only the
    // target.
    EXPECT_TRUE(isSafeTarget(line.substr(4, line.size() - 13)))
        << "case: " << c.name << ": " << line;
    // The server's body is empty, so each sent case ends as nothing found.
    EXPECT_EQ(observer.outcomes[0], FetchOutcome::nothingFound()) << "case: " << c.name;
  }
}

// Every ending reports one outcome and no songs. An empty body, or one starting with a zero byte,
// is nothing found without a search. A body with no songs in it is done(0). Statuses up to 399
// count as pages; 400 and above fail with the status kept. Transport endings map onto the matching
// FetchFailure.
TEST(FetchPlaylist, EndingsWithoutSongs) {
  const std::string html = "<html><body>gone</body></html>";
  const std::string tooLongAccount(2100, '1');
  struct Case {
    const char* name;
    std::vector<ScriptedAnswer> script;
    FetchOutcome outcome;
    bool patternRuns;  // else the previous matches stay in the object
    bool refusedPort = false;
    Text account = "513602947";
  };
  using F = FetchFailure;
  const Case cases[] = {
      {"empty body", {httpAnswer(200, "")}, FetchOutcome::nothingFound(), false},
      {"zero byte first",
       {httpAnswer(200, std::string("\0<xml/>", 7))},
       FetchOutcome::nothingFound(),
       false},
      {"body without songs",
       {httpAnswer(200, "<playlist></playlist>")},
       FetchOutcome::done(0),
       true},
      {"399 is still a page", {httpAnswer(399, html)}, FetchOutcome::done(0), true},
      {"400", {httpAnswer(400, html)}, FetchOutcome::failed(F::kHttpStatus, 400), false},
      {"404", {httpAnswer(404, html)}, FetchOutcome::failed(F::kHttpStatus, 404), false},
      {"500 without Content-Length",
       {httpAnswer(500, html, false)},
       FetchOutcome::failed(F::kHttpStatus, 500),
       false},
      {"broken mid-body",
       {{"HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n<playlist>"}},
       FetchOutcome::failed(F::kBroken),
       false},
      {"never answers",
       {{"", ScriptedAnswer::Then::kHang}},
       FetchOutcome::failed(F::kTimedOut),
       false},
      {"over the cap",
       {httpAnswer(200, std::string(5000, 'x'), false)},
       FetchOutcome::failed(F::kTooLarge),
       false},
      {"not an HTTP answer",
       {{"<playlist></playlist>"}},
       FetchOutcome::failed(F::kInvalidResponse),
       false},
      {"redirect loop",
       {{"HTTP/1.0 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"}},
       FetchOutcome::failed(F::kTooManyRedirects),
       false},
      {"connection refused", {}, FetchOutcome::failed(F::kCannotConnect), false, true},
      {"address too long",
       {},
       FetchOutcome::failed(F::kInvalidAddress),
       false,
       false,
       tooLongAccount},
  };
  for (const Case& c : cases) {
    LoopbackServer server(c.script);
    FetchSettings settings = settingsFor(server);
    if (c.refusedPort)
      settings.urlPrefix = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + kTarget;
    RecordingObserver observer;
    RegexObject regex;
    regex.create("x", "xx");  // stands for the previous fetch's matches

    fetchPlaylist(c.account, regex, settings, observer, std::atomic<bool>(false));

    EXPECT_TRUE(observer.batches.empty()) << "case: " << c.name;
    ASSERT_EQ(observer.outcomes.size(), 1u) << "case: " << c.name;
    EXPECT_EQ(observer.outcomes[0], c.outcome)
        << "case: " << c.name << ": " << describe(observer.outcomes[0]);
    if (c.patternRuns) {
      // The regex now holds the playlist pattern, showing the search ran on the page.
      EXPECT_EQ(regex.patternText(), Text(kPlaylistPattern)) << "case: " << c.name;
    } else {
      // The two matches planted by create are still there, so the regex was left alone.
      EXPECT_EQ(regex.matchCount(), 2) << "case: " << c.name << ": the pattern ran";
    }
  }
}

// Both songs could be matched, yet hitting the engine limit makes the whole fetch a failure, and
// no partial batch is delivered.
TEST(FetchPlaylist, PageThatTripsTheEngineLimitFailsWithoutSongs) {
  LoopbackServer server(
      {httpAnswer(200, playlistXml({songXml("A", "B", "C"), songXml("D", "E", "F")}))});
  RecordingObserver observer;
  RegexObject regex;
  regex.setMatchLimit(1);  // stands for a document hostile enough to exhaust the real limit

  fetchPlaylist("1", regex, settingsFor(server), observer, std::atomic<bool>(false));

  EXPECT_TRUE(observer.batches.empty());
  ASSERT_EQ(observer.outcomes.size(), 1u);
  EXPECT_EQ(observer.outcomes[0], FetchOutcome::failed(FetchFailure::kEngineLimit));
}

// A search that could not run has not read the page: it must never pass for
// a page without songs, which would empty the user's list.
TEST(FetchPlaylist, SearchThatCannotRunIsAFailureNeverAnEmptyPage) {
  struct Case {
    RegexStatus status;
    FetchFailure failure;
  };
  const Case cases[] = {
      {RegexStatus::kLimitExceeded, FetchFailure::kEngineLimit},
      {RegexStatus::kSearchFailed, FetchFailure::kSearchFailed},
      {RegexStatus::kBadPattern, FetchFailure::kSearchFailed},
  };
  // kBadPattern has no failure of its own and maps to kSearchFailed.
  for (const Case& c : cases) {
    EXPECT_EQ(searchFailure(c.status), FetchOutcome::failed(c.failure))
        << "status " << static_cast<int>(c.status);
  }
}

TEST(FetchPlaylist, NothingIsReportedOnceCancelled) {
  LoopbackServer server({httpAnswer(200, playlistXml({songXml("A", "B", "C")}))});
  RecordingObserver observer;
  RegexObject regex;
  // The flag is already set, so no request is sent and the observer hears nothing, not even an
  // outcome.
  fetchPlaylist("1", regex, settingsFor(server), observer, std::atomic<bool>(true));
  EXPECT_TRUE(observer.batches.empty());
  EXPECT_TRUE(observer.outcomes.empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST(FetchPlaylist, CancelDuringAHungTransferReturnsPromptlyAndSilently) {
  LoopbackServer server({{"HTTP/1.0 200 OK\r\n", ScriptedAnswer::Then::kHang}});
  RecordingObserver observer;
  RegexObject regex;
  FetchSettings settings = settingsFor(server);
  // Long enough that only the cancel can end the transfer within the time checked below.
  settings.http.stallTimeout = 60s;
  std::atomic<bool> cancel{false};
  std::thread worker([&] { fetchPlaylist("1", regex, settings, observer, cancel); });
  // Waits for the request so the cancel lands during the transfer, not before it starts.
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  const auto cancelled = std::chrono::steady_clock::now();
  cancel = true;
  worker.join();
  // A quarter of the stall time-out: only the cancel can end it that soon.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, settings.http.stallTimeout / 4);
  EXPECT_TRUE(observer.batches.empty());
  // A fetch cancelled mid-transfer reports no outcome at all, just as one cancelled before it
  // starts.
  EXPECT_TRUE(observer.outcomes.empty());
}

}  // namespace
