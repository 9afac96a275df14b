// The download against a server of songs on 127.0.0.1: one table of cases,
// each a few songs, the server's routes, what the folder holds before, and
// what each run must end with.
#include "download/download.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "common/utf8_path.h"
#include "download/small_disk.h"
#include "download/symbolic_link.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"

// Gives googletest a readable name for each outcome in failure messages. The return after the
// switch prints the raw number for any value outside the listed cases.
std::ostream& operator<<(std::ostream& out, SongOutcome outcome) {
  switch (outcome) {
    case SongOutcome::kDone:
      return out << "done";
    case SongOutcome::kSkipped:
      return out << "skipped";
    case SongOutcome::kInvalidAddress:
      return out << "invalid address";
    case SongOutcome::kCannotConnect:
      return out << "cannot connect";
    case SongOutcome::kTimedOut:
      return out << "timed out";
    case SongOutcome::kBroken:
      return out << "broken";
    case SongOutcome::kHttpStatus:
      return out << "HTTP status";
    case SongOutcome::kInvalidResponse:
      return out << "invalid response";
    case SongOutcome::kTooManyRedirects:
      return out << "too many redirects";
    case SongOutcome::kNotAudio:
      return out << "not audio";
    case SongOutcome::kTooLarge:
      return out << "too large";
    case SongOutcome::kDiskFull:
      return out << "disk full";
    case SongOutcome::kCannotWrite:
      return out << "cannot write";
    case SongOutcome::kCancelled:
      return out << "cancelled";
  }
  return out << "outcome " << static_cast<int>(outcome);
}

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Outcome = SongOutcome;
// File name (UTF-8) -> its bytes; a symbolic link reads "-> " and its target.
using Files = std::map<std::string, std::string>;

// A song's bytes: an ID3 tag, then bytes that differ from song to song and
// from place to place, so that a piece in the wrong place shows.
std::string mp3(std::size_t size, unsigned seed = 1) {
  // The ID3 head makes the signature check name the file mp3. resize zero-fills the rest, and the
  // loop then overwrites every byte from index 4 on.
  std::string bytes = "ID3\x04";
  bytes.resize(size);
  // The seed is mixed into the starting state, so different seeds give different streams. Each
  // step advances a 32-bit state that wraps on overflow, and its top eight bits become the next
  // byte.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 4; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A route that serves body with the given Content-Type; other SongRoute fields keep their
// defaults.
SongRoute audio(std::string body, std::string type = "audio/mpeg") {
  SongRoute route;
  route.body = std::move(body);
  route.contentType = std::move(type);
  return route;
}

// A 302 to location. The rows show that the target is checked like any address: a file: target
// ends as kInvalidAddress.
SongRoute redirectTo(std::string location) {
  SongRoute route;
  route.status = 302;
  route.contentType = "text/html";
  route.location = std::move(location);
  return route;
}

// The body is a small HTML page naming the code; status(404) serves "<!DOCTYPE
// html><title>404</title>".
SongRoute status(int code) {
  SongRoute route;
  route.status = code;
  route.contentType = "text/html";
  route.body = "<!DOCTYPE html><title>" + std::to_string(code) + "</title>";
  return route;
}

// The rows use this as follows: with hang false the server stops after `after` bytes and the song
// ends kBroken; with hang true it stays silent and the stall timeout ends it kTimedOut. cuts=1
// cuts only the first response, so a second run gets the whole song.
SongRoute cut(SongRoute route, std::size_t after, bool hang, int cuts = INT_MAX) {
  route.cutAfter = after;
  route.hang = hang;
  route.cuts = cuts;
  return route;
}

// The row using this expects a 2000-byte .part to be thrown away and the song fetched whole in one
// request.
SongRoute withoutRanges(SongRoute route) {
  route.ranges = false;
  return route;
}

// Without a length the size limit cannot be checked up front, so kTooLarge must come while bytes
// arrive.
SongRoute withoutLength(SongRoute route) {
  route.contentLength = false;
  return route;
}

// Sends this Content-Range value regardless of what the request asked for.
SongRoute withContentRange(SongRoute route, std::string range) {
  route.contentRange = std::move(range);
  return route;
}

// Both are large enough to stay in flight for a while. kBig, at 2,000,000 bytes, exceeds the 1 MiB
// small disk, and its own seed keeps its bytes apart from kSong's.
const std::string kSong = mp3(300'000);
const std::string kBig = mp3(2'000'000, 7);

struct RunEnd {
  // One outcome per song, in the order of the row's songs.
  std::vector<Outcome> outcomes{};
  Files files{};             // the folder's whole content afterwards
  bool onlyPartsOf = false;  // instead: .part files holding a start of kBig, nothing else
};

struct Row {
  const char* name = "";
  std::map<std::string, SongRoute> routes{};
  // Name and address; an address starting with "/" is on the server.
  std::vector<std::pair<std::string, std::string>> songs{};
  // Runs share the folder, so a later run sees what an earlier one left, such as a .part file.
  std::vector<RunEnd> runs{};  // the download runs once for each
  Files before{};              // put into the folder first
  // Symbolic links put into the folder first: name -> target.
  std::vector<std::pair<std::string, std::string>> links{};
  // jobs, maxSongBytes and stallTimeout go into DownloadSettings; the defaults are the
  // downloader's own.
  int jobs = kDefaultDownloadJobs;
  std::uint64_t maxSongBytes = kMaxSongBytes;
  std::chrono::milliseconds stallTimeout = 5s;
  std::uint64_t serverRate = 0;  // bytes per second and connection; 0 is as fast as it goes
  bool cancelOnFirstBytes = false;
  bool smallDisk = false;                   // the folder is a file system of 1 MiB
  std::optional<std::size_t> requests{};    // how many requests the server sees in all
  std::vector<std::string> requestsHold{};  // texts that some request holds
  std::optional<std::size_t> mostAtOnce{};  // the most connections at once
};

// What the observer heard, checked against the contract as it goes.
class Recorder : public DownloadObserver {
 public:
  // Both counters are indexed by song; at() throws on an index outside the list, and googletest
  // reports that as a failure.
  explicit Recorder(std::size_t songs) : finished_(songs, 0), started_(songs, 0) {}

  // A second start is counted here and reported later, in problems().
  void songStarted(std::size_t index) override {
    ++started_.at(index);
    if (finished_.at(index) != 0) problems_.push_back("started after it finished");
  }
  // Stores each delivery's time for the pacing check and keeps the latest totals for the
  // completeness check.
  void progressed(std::span<const SongProgress> songs, const DownloadTotals& totals) override {
    deliveries_.push_back(Clock::now());
    for (const SongProgress& song : songs) {
      if (finished_.at(song.index) != 0) problems_.push_back("progress after the end");
      if (started_.at(song.index) == 0) problems_.push_back("progress before the start");
    }
    last_ = totals;
    lastWasProgress_ = true;
    // Past 4096 bytes, the waiting canceller thread is woken; the flag is set under the mutex so
    // that wait_for's predicate sees it.
    if (totals.bytes > 4096) {
      std::lock_guard lock(mutex_);
      bytesArrived_ = true;
      arrived_.notify_all();
    }
  }
  // Clearing lastWasProgress_ means a finish must be followed by one more progress call, or
  // problems() flags it.
  void songFinished(std::size_t index, const SongResult& result) override {
    ++finished_.at(index);
    results_[index] = result;
    lastWasProgress_ = false;
  }

  // Waits (on another thread) until some bytes have come.
  bool waitForBytes(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return bytesArrived_; });
  }

  // Every way the calls broke the observer's contract, for `summary`.
  std::vector<std::string> problems(const DownloadSummary& summary,
                                    std::chrono::milliseconds interval) const {
    // Begins with the violations recorded during the run, then adds the checks that need the whole
    // run.
    std::vector<std::string> problems = problems_;
    for (std::size_t i = 0; i < finished_.size(); ++i) {
      // Each song must end exactly once: 0 means it was never reported, 2 means it was reported
      // twice.
      if (finished_[i] != 1)
        problems.push_back("song " + std::to_string(i) + " ended " + std::to_string(finished_[i]) +
                           " times");
      if (started_[i] > 1) problems.push_back("song " + std::to_string(i) + " started twice");
      const auto result = results_.find(i);
      // Only songs that reported a result are compared; a missing one is already counted as ending
      // 0 times.
      if (result != results_.end() && result->second.outcome != summary.songs[i].outcome) {
        problems.push_back("song " + std::to_string(i) + " reported otherwise than summed up");
      }
    }
    // The last call has to be progress, so that the final totals arrive after every song has
    // ended.
    if (!lastWasProgress_) problems.push_back("no progress after the last song ended");
    // The last totals' finished count must equal the number of songs.
    if (last_.finished() != summary.songs.size()) problems.push_back("last totals incomplete");
    // The pacing: deliveries at least an interval apart (less a little for
    // reading the clock in two places), but for the last one.
    for (std::size_t i = 1; i + 1 < deliveries_.size(); ++i) {
      // With a 250 ms interval, deliveries 245 ms apart pass and 235 ms apart fail. The first gap
      // flagged ends the loop, so it is reported once.
      if (deliveries_[i] - deliveries_[i - 1] < interval - 10ms) {
        problems.push_back("two progress calls closer than the interval");
        break;
      }
    }
    return problems;
  }

 private:
  std::vector<int> finished_;
  std::vector<int> started_;
  std::map<std::size_t, SongResult> results_;
  std::vector<Clock::time_point> deliveries_;
  std::vector<std::string> problems_;
  DownloadTotals last_;
  bool lastWasProgress_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool bytesArrived_ = false;
};

// Lists one folder level without recursing. A link is recorded by its target and never read
// through; a folder is marked rather than read.
Files filesIn(const fs::path& folder) {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = utf8FromPath(entry.path().filename());
    if (entry.is_symlink()) {
      files[name] = "-> " + utf8FromPath(fs::read_symlink(entry.path()));
    } else if (entry.is_directory()) {
      files[name] = "(folder)";
    } else {
      files[name] = readAll(entry.path());
    }
  }
  return files;
}

// Shows names and sizes only, since contents are large binary data. An empty listing prints
// "nothing".
std::string shown(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) {
    text += "  " + name + " (" + std::to_string(bytes.size()) + " bytes)\n";
  }
  return text.empty() ? "  nothing\n" : text;
}

// Every file must end in ".part" and be a prefix of kBig. A zero-byte .part passes, because the
// empty string is a prefix.
bool onlyStartsOfTheBigSong(const Files& files) {
  if (files.empty()) return false;  // what came so far is kept
  for (const auto& [name, bytes] : files) {
    if (!name.ends_with(".part") || !kBig.starts_with(bytes)) return false;
  }
  return true;
}

// closedPort gives an address where nothing listens, for the cannot-connect row.
std::vector<Row> rows(std::uint16_t closedPort) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort) + "/a.mp3";
  // The length of 12 keeps the zero bytes in the literal. The ftyp head replaces kSong's ID3 head,
  // so only the audio/mp4 type or the new head can name the file.
  std::string m4a = std::string(
                        "\0\0\0\x20"
                        "ftypM4A ",
                        12) +
                    kSong.substr(12);
  // Replacing the ID3 head with "fLaC" lets only the bytes name it, since its route sends
  // application/octet-stream.
  std::string flac = "fLaC" + kSong.substr(4);
  // The page begins with a newline and spaces before <html> and is padded to over 2 KB, then
  // served as audio/mpeg. It must still end as kNotAudio.
  std::string page = "\n  <html><body>This song is gone.</body></html>" + std::string(2000, ' ');
  return {
      {.name = "a plain download",
       .routes = {{"/a.mp3", audio(kSong)}},
       .songs = {{"晴天-周杰伦", "/a.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"晴天-周杰伦.mp3", kSong}}}}},
      {.name = "the type names the extension",
       .routes = {{"/get", audio(m4a, "audio/mp4")}},
       .songs = {{"a", "/get?id=1"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"a.m4a", m4a}}}}},
      {.name = "the first bytes name the extension",
       .routes = {{"/s", audio(flac, "application/octet-stream")}},
       .songs = {{"a", "/s"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"a.flac", flac}}}}},
      {.name = "a redirect",
       .routes = {{"/old", redirectTo("/new.mp3")}, {"/new.mp3", audio(kSong)}},
       .songs = {{"a", "/old"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"a.mp3", kSong}}}},
       .requests = 2},
      {.name = "a redirect to another scheme",
       .routes = {{"/old.mp3", redirectTo("file:///etc/passwd")}},
       .songs = {{"a", "/old.mp3"}},
       .runs = {{.outcomes = {Outcome::kInvalidAddress}}}},
      {.name = "addresses that are not http, never requested",
       .songs = {{"a", "file:///etc/passwd"}, {"b", "javascript:alert(1)"}, {"c", ""}},
       .runs = {{.outcomes = {Outcome::kInvalidAddress, Outcome::kInvalidAddress,
                              Outcome::kInvalidAddress}}},
       .requests = 0},
      {.name = "404",
       .routes = {{"/gone.mp3", status(404)}},
       .songs = {{"a", "/gone.mp3"}},
       .runs = {{.outcomes = {Outcome::kHttpStatus}}}},
      {.name = "cannot connect",
       .songs = {{"a", closed}},
       .runs = {{.outcomes = {Outcome::kCannotConnect}}}},
      {.name = "an HTML page with status 200",
       .routes = {{"/dead.mp3", audio("<!DOCTYPE html><title>Not here</title>", "text/html")}},
       .songs = {{"a", "/dead.mp3"}},
       .runs = {{.outcomes = {Outcome::kNotAudio}}}},
      {.name = "a page sent as audio",
       .routes = {{"/dead.mp3", audio(page)}},
       .songs = {{"a", "/dead.mp3"}},
       .runs = {{.outcomes = {Outcome::kNotAudio}}}},
      {.name = "broken part-way, then resumed",
       .routes = {{"/b.mp3", cut(audio(kSong), 100'000, false, 1)}},
       .songs = {{"a", "/b.mp3"}},
       .runs = {{.outcomes = {Outcome::kBroken},
                 .files = {{"a.mp3.part", kSong.substr(0, 100'000)}}},
                {.outcomes = {Outcome::kDone}, .files = {{"a.mp3", kSong}}}},
       .requests = 2,
       .requestsHold = {"Range: bytes=100000-"}},
      {.name = "a server without ranges: starts over",
       .routes = {{"/b.mp3", withoutRanges(audio(kSong))}},
       .songs = {{"a", "/b.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"a.mp3", kSong}}}},
       .before = {{"a.mp3.part", std::string(2000, 'x')}},
       .requests = 1,
       .requestsHold = {"Range: bytes=2000-"}},
      {.name = "a Content-Range for other bytes: starts over",
       .routes = {{"/b.mp3", withContentRange(audio(kSong), "bytes 0-299999/300000")}},
       .songs = {{"a", "/b.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"a.mp3", kSong}}}},
       .before = {{"a.mp3.part", kSong.substr(0, 5000)}},
       .requests = 2},
      {.name = "a .part longer than the song (416): starts over",
       .routes = {{"/b.mp3", audio(kSong)}},
       .songs = {{"a", "/b.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone}, .files = {{"a.mp3", kSong}}}},
       .before = {{"a.mp3.part", kSong + "more"}},
       .requests = 2},
      {.name = "too large, by its Content-Length",
       .routes = {{"/big.mp3", audio(kSong)}},
       .songs = {{"a", "/big.mp3"}},
       .runs = {{.outcomes = {Outcome::kTooLarge}}},
       .maxSongBytes = 100'000},
      {.name = "too large, as it comes",
       .routes = {{"/big.mp3", withoutLength(audio(kSong))}},
       .songs = {{"a", "/big.mp3"}},
       .runs = {{.outcomes = {Outcome::kTooLarge}}},
       .maxSongBytes = 100'000},
      {.name = "a stall",
       .routes = {{"/slow.mp3", cut(audio(kSong), 20'000, true)}},
       .songs = {{"a", "/slow.mp3"}},
       .runs = {{.outcomes = {Outcome::kTimedOut},
                 .files = {{"a.mp3.part", kSong.substr(0, 20'000)}}}},
       .stallTimeout = 300ms},
      {.name = "songs with the same name",
       .routes = {{"/1.mp3", audio(mp3(5000, 1))},
                  {"/2.mp3", audio(mp3(5000, 2))},
                  {"/3.mp3", audio(mp3(5000, 3))}},
       .songs = {{"晴天", "/1.mp3"}, {"晴天", "/2.mp3"}, {"晴天", "/3.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone, Outcome::kDone, Outcome::kDone},
                 .files = {{"晴天.mp3", mp3(5000, 1)},
                           {"晴天 (2).mp3", mp3(5000, 2)},
                           {"晴天 (3).mp3", mp3(5000, 3)}}}}},
      {.name = "Windows device names",
       .routes = {{"/s.mp3", audio(kSong)}},
       .songs =
           {{"CON", "/s.mp3"}, {"nul", "/s.mp3"}, {"Com1.live", "/s.mp3"}, {"LPT9 ", "/s.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone, Outcome::kDone, Outcome::kDone, Outcome::kDone},
                 .files = {{"CON_.mp3", kSong},
                           {"nul_.mp3", kSong},
                           {"Com1_.live.mp3", kSong},
                           {"LPT9_.mp3", kSong}}}}},
      {.name = "names holding / \\ : * ? \" < > | and ..",
       .routes = {{"/s.mp3", audio(kSong)}},
       .songs = {{"a/b\\c:d*e?f\"g<h>i|j", "/s.mp3"},
                 {"..", "/s.mp3"},
                 {"../up", "/s.mp3"},
                 {"..\\up", "/s.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone, Outcome::kDone, Outcome::kDone, Outcome::kDone},
                 .files = {{"a_b_c_d_e_f_g_h_i_j.mp3", kSong},
                           {"歌曲2.mp3", kSong},
                           {".._up.mp3", kSong},
                           {".._up (2).mp3", kSong}}}}},
      {.name = "a long name, cut to fit",
       .routes = {{"/s.mp3", audio(kSong)}},
       .songs = {{std::string(300, 'a'), "/s.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone},
                 .files = {{std::string(245, 'a') + ".mp3", kSong}}}}},
      {.name = "existing files are skipped without a request",
       .routes = {{"/a.mp3", audio(kSong)}, {"/b.mp3", audio(kSong)}, {"/c.mp3", audio(kSong)}},
       .songs = {{"a", "/a.mp3"}, {"b", "/b.mp3"}, {"c", "/c.mp3"}},
       .runs = {{.outcomes = {Outcome::kSkipped, Outcome::kSkipped, Outcome::kDone},
                 .files = {{"a.mp3", "mine"}, {"b.m4a", "mine too"}, {"c.mp3", kSong}}}},
       .before = {{"a.mp3", "mine"}, {"b.m4a", "mine too"}},
       .requests = 1,
       .requestsHold = {"GET /c.mp3"}},
      {.name = "a link at the song's name is not followed",
       .routes = {{"/a.mp3", audio(kSong)}},
       .songs = {{"a", "/a.mp3"}},
       .runs = {{.outcomes = {Outcome::kSkipped}, .files = {{"a.mp3", "-> ../outside.txt"}}}},
       .links = {{"a.mp3", "../outside.txt"}},
       .requests = 0},
      {.name = "a link at the .part name is not followed",
       .routes = {{"/a.mp3", audio(kSong)}},
       .songs = {{"a", "/a.mp3"}},
       .runs = {{.outcomes = {Outcome::kCannotWrite},
                 .files = {{"a.mp3.part", "-> ../outside.txt"}}}},
       .links = {{"a.mp3.part", "../outside.txt"}},
       .requests = 0},
      {.name = "at most two at once",
       .routes = {{"/s/", audio(mp3(100'000))}},
       .songs = {{"a", "/s/1.mp3"},
                 {"b", "/s/2.mp3"},
                 {"c", "/s/3.mp3"},
                 {"d", "/s/4.mp3"},
                 {"e", "/s/5.mp3"}},
       .runs = {{.outcomes = {Outcome::kDone, Outcome::kDone, Outcome::kDone, Outcome::kDone,
                              Outcome::kDone},
                 .files = {{"a.mp3", mp3(100'000)},
                           {"b.mp3", mp3(100'000)},
                           {"c.mp3", mp3(100'000)},
                           {"d.mp3", mp3(100'000)},
                           {"e.mp3", mp3(100'000)}}}},
       .jobs = 2,
       .serverRate = 1'000'000,
       .requests = 5,
       .mostAtOnce = 2},
      {.name = "a cancel part-way leaves only .part files",
       .routes = {{"/s/", audio(kBig)}},
       .songs = {{"a", "/s/1.mp3"}, {"b", "/s/2.mp3"}, {"c", "/s/3.mp3"}},
       .runs = {{.outcomes = {Outcome::kCancelled, Outcome::kCancelled, Outcome::kCancelled},
                 .onlyPartsOf = true}},
       .jobs = 2,
       .serverRate = 200'000,
       .cancelOnFirstBytes = true},
      {.name = "a full disk",
       .routes = {{"/big.mp3", audio(kBig)}},
       .songs = {{"a", "/big.mp3"}},
       .runs = {{.outcomes = {Outcome::kDiskFull}}},
       .smallDisk = true},
  };
}

// What a case needs that this system may not give; nullopt when all is there.
std::optional<std::string> setUp(const Row& row, const fs::path& folder) {
  // Files are written before links are made, and a failure to link turns into a reason to skip the
  // row.
  for (const auto& [name, bytes] : row.before) writeAll(folder / pathFromUtf8(name), bytes);
  for (const auto& [name, target] : row.links) {
    const fs::path link = folder / pathFromUtf8(name);
    if (const auto failure = makeSymbolicLink(pathFromUtf8(target), link)) {
      return "cannot make a symbolic link here: " + *failure;
    }
    // Wine's call says yes and makes nothing.
    if (!fs::exists(link)) return "the system made no symbolic link";
  }
  return std::nullopt;
}

// Each row gets its own scratch folder and server, and the server's request log spans all of that
// row's runs.
TEST(DownloadSongs, EndsEachCaseAsItShould) {
  for (const Row& row : rows(closedLoopbackPort())) {
    SCOPED_TRACE(std::string("case: ") + row.name);
    ScratchFolder scratch("lirvane-download-");
    ASSERT_TRUE(scratch.created());
    // outside.txt sits beside the songs folder, so the link rows' "../outside.txt" targets it, and
    // the end of the row checks it is unchanged.
    writeAll(scratch.path() / "outside.txt", "outside");
    const fs::path folder = scratch.path() / "songs";
    fs::create_directory(folder);
    std::optional<SmallDisk> disk;
    if (row.smallDisk) {
      // The 1 MiB file system over the folder is smaller than kBig's 2,000,000 bytes, so the
      // full-disk row must hit it.
      disk.emplace(folder, 1024 * 1024);
      if (disk->unavailable()) {
        // The line copies googletest's own skip format and goes on to the next row.
        std::cout << "[ SKIPPED  ] " << row.name << ": " << *disk->unavailable() << "\n";
        continue;
      }
    }
    if (const std::optional<std::string> missing = setUp(row, folder)) {
      std::cout << "[ SKIPPED  ] " << row.name << ": " << *missing << "\n";
      continue;
    }

    // serverRate limits each connection; 1,000,000 bytes per second keeps 100,000-byte songs in
    // flight long enough for downloads to overlap.
    SongServer server(row.routes, row.serverRate);
    std::vector<DownloadSong> songs;
    for (const auto& [name, address] : row.songs) {
      // Addresses starting with "/" are paths on this row's server; any other address is passed
      // through unchanged.
      songs.push_back({name, address.starts_with("/") ? server.url(address) : address});
    }
    DownloadSettings settings;
    settings.jobs = row.jobs;
    settings.maxSongBytes = row.maxSongBytes;
    // A 5 s connect timeout bounds the wait in the cannot-connect row.
    settings.http.connectTimeout = 5s;
    settings.http.stallTimeout = row.stallTimeout;

    for (std::size_t run = 0; run < row.runs.size(); ++run) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      const RunEnd& expected = row.runs[run];
      // A fresh Recorder and DownloadCancel per run, so contract checks and the cancel flag never
      // carry over between runs.
      Recorder recorder(songs.size());
      DownloadCancel cancel;
      Clock::time_point cancelledAt{};
      std::thread canceller;
      if (row.cancelOnFirstBytes) {
        // Waits up to 20 s for bytes, then records the time and cancels. If no bytes come,
        // cancelledAt stays zero and the check below fails.
        canceller = std::thread([&] {
          if (recorder.waitForBytes(20s)) {
            cancelledAt = Clock::now();
            cancel.cancel();
          }
        });
      }
      // downloadSongs blocks until every song has an outcome.
      const DownloadSummary summary = downloadSongs(songs, folder, settings, recorder, cancel);
      const Clock::time_point returned = Clock::now();
      // The join comes before any ASSERT, because an ASSERT returns early and destroying a
      // joinable std::thread calls std::terminate.
      if (canceller.joinable()) canceller.join();

      // An ASSERT here keeps the loop below from reading past the end of summary.songs.
      ASSERT_EQ(summary.songs.size(), expected.outcomes.size());
      for (std::size_t i = 0; i < expected.outcomes.size(); ++i) {
        EXPECT_EQ(summary.songs[i].outcome, expected.outcomes[i])
            << "song " << i + 1 << " (reason: " << summary.songs[i].systemReason << ")";
      }
      for (const std::string& problem : recorder.problems(summary, settings.progressInterval)) {
        ADD_FAILURE() << problem;
      }
      const Files files = filesIn(folder);
      if (expected.onlyPartsOf) {
        EXPECT_TRUE(onlyStartsOfTheBigSong(files)) << "the folder holds\n" << shown(files);
      } else {
        // The folder must match exactly, so any leftover .part or extra file fails the row.
        EXPECT_TRUE(files == expected.files) << "the folder holds\n"
                                             << shown(files) << "instead of\n"
                                             << shown(expected.files);
      }
      // returned minus cancelledAt measures the time from the cancel to downloadSongs returning.
      if (row.cancelOnFirstBytes) {
        ASSERT_NE(cancelledAt, Clock::time_point{}) << "no bytes came to cancel";
        // The goal is 100 ms; this leaves room for a loaded machine.
        EXPECT_LT(returned - cancelledAt, 2s) << "the cancel took too long";
      }
    }

    EXPECT_TRUE(readAll(scratch.path() / "outside.txt") == "outside") << "written through a link";
    // The scratch folder should hold only songs and outside.txt, so after songs is erased exactly
    // one entry remains.
    Files outside = filesIn(scratch.path());
    outside.erase("songs");
    EXPECT_EQ(outside.size(), 1u) << "files beside the folder:\n" << shown(outside);
    // Request counts cover every run of the row; the resume row expects 2 across its two runs.
    const std::vector<std::string> requests = server.requests();
    if (row.requests) {
      EXPECT_EQ(requests.size(), *row.requests);
    }
    for (const std::string& text : row.requestsHold) {
      EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                              [&](const std::string& r) { return r.find(text) != r.npos; }))
          << "no request holds " << text;
    }
    // An exact match shows both that downloads overlapped and that they never exceeded jobs.
    if (row.mostAtOnce) {
      EXPECT_EQ(server.mostAtOnce(), *row.mostAtOnce);
    }
  }
}

}  // namespace
