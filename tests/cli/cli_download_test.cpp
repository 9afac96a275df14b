// mernalt-lirvane-cli --download against two loopback servers: one for the
// playlist, one of songs, which the playlist's addresses name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_program.h"
#include "cli_run.h"
#include "common/gbk.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"

namespace {

using namespace stand_in_songs;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace cli_test;

// A song that sends its first bytes and then nothing, until the server stops.
SongRoute hanging(std::string body) {
  // The route starts as an ordinary audio answer, so its headers announce a song. It then stops
  // sending after 4096 bytes while keeping the connection open, which leaves a download waiting
  // part-way with its .part file on disk.
  SongRoute route = audio(std::move(body));
  route.cutAfter = 4096;
  route.hang = true;
  return route;
}

// Songs "<title>-S" whose addresses are `paths` on `songs`.
std::string playlistOf(const SongServer& songs,
                       const std::vector<std::pair<std::string, std::string>>& titledPaths) {
  // Every entry has singer "S", so each song saves as "<title>-S.mp3". The title is converted to
  // GBK, the encoding the program reads playlists in, which lets Chinese titles such as 晴天 come
  // back as UTF-8 file names.
  std::vector<std::string> entries;
  for (const auto& [title, path] : titledPaths)
    entries.push_back(songXml("S", utf8ToGbk(std::string_view(title)), songs.url(path)));
  return playlistXml(entries);
}

// The 2 s connect limit keeps refused connections from slowing the tests. The 20 s stall limit
// bounds how long a song that stops sending can hold up a run.
DownloadSurroundings quickDownloads(ProgressDisplay display = ProgressDisplay::kLines) {
  DownloadSurroundings download;
  download.display = display;
  download.settings.http.connectTimeout = 2s;
  download.settings.http.stallTimeout = 20s;
  return download;
}

// Every run in this file goes through here, so it uses quickDownloads() unless a test passes its
// own surroundings, as the interrupt and terminal tests do.
CliRun run(const std::vector<std::string>& arguments, const FetchSettings& settings,
           const DownloadSurroundings& download = quickDownloads()) {
  return runProgram(arguments, settings, download);
}

// File name (UTF-8) -> its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  // Keying a std::map by name makes the comparison with an expected map ignore directory order.
  // directory_iterator throws if the folder is missing, which is why callers assert is_directory
  // first.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files[utf8FromPath(entry.path().filename())] = readAll(entry.path());
  return files;
}

// std::getline drops each '\n', and a final newline adds no empty last element, so back() is the
// last printed line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CliDownload : public ::testing::Test {
 protected:
  // If the scratch folder could not be made, the test stops here before any run writes into it.
  void SetUp() override { ASSERT_TRUE(scratch_.created()) << utf8FromPath(folder_); }
  ScratchFolder scratch_{"lirvane_cli_download_test_"};
  // folder_ is a reference into scratch_, so scratch_ must be declared above it: members are
  // initialised in declaration order, and folder_ would otherwise bind to a folder not yet made.
  const fs::path& folder_ = scratch_.path();
};

TEST_F(CliDownload, SavesEveryListedSongAfterTheListing) {
  const std::string first = mp3(3000, 'a');
  const std::string second = mp3(70000, 'b');
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> songs;  // title, path
    std::vector<std::string> jobs;                           // arguments
    std::map<std::string, std::string> files;
    std::vector<std::string> songLines;  // in any order
    std::string summary;
    int status;
  };
  const Case cases[] = {
      {"every song saved, one at a time",
       {{"晴天", "/1.mp3"}, {"Two", "/2"}},
       {"--jobs", "1"},
       {{"晴天-S.mp3", first}, {"Two-S.mp3", second}},
       {"完成 晴天-S.mp3", "完成 Two-S.mp3"},
       "下载完成!!成功:2 已存在:0 失败:0",
       kExitAllFetched},
      {"a missing song and a web page",
       {{"One", "/1.mp3"}, {"Gone", "/missing.mp3"}, {"Page", "/page.mp3"}},
       {"--jobs=3"},
       {{"One-S.mp3", first}},
       {"完成 One-S.mp3", "失败 Gone-S：HTTP 404", "失败 Page-S：不是音频文件"},
       "下载完成!!成功:1 已存在:0 失败:2",
       kExitFailed},
      {"no songs listed", {}, {}, {}, {}, "下载完成!!成功:0 已存在:0 失败:0", kExitAllFetched},
  };
  // With --jobs above 1 the song lines come out in any order. So the first two lines (the
  // listing), and the last (the summary), are checked in place, and the lines between are sorted
  // and compared as a set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same three routes are served whatever the case lists. /missing.mp3 has no route and gets
    // HTTP 404; /page.mp3 serves a page, which the program rejects as 不是音频文件.
    SongServer songs({{"/1.mp3", audio(first)}, {"/2", audio(second)}, {"/page.mp3", page()}});
    const std::string playlist = playlistOf(songs, c.songs);
    LoopbackServer service({httpAnswer(200, playlist)});
    // Neither the case folder nor songs exists yet, so the run must create parent folders as well,
    // which the is_directory check below confirms.
    const fs::path into = folder_ / c.name / "songs";
    std::vector<std::string> arguments = {"42", "--download", utf8FromPath(into)};
    arguments.insert(arguments.end(), c.jobs.begin(), c.jobs.end());

    const CliRun result = run(arguments, settingsFor(service));

    EXPECT_EQ(result.status, c.status) << result.err;
    ASSERT_TRUE(fs::is_directory(into)) << "the folder and its parent are made";
    EXPECT_EQ(filesIn(into), c.files);

    std::vector<std::string> lines = linesOf(result.err);
    ASSERT_GE(lines.size(), 3u) << result.err;
    EXPECT_EQ(lines[0], "QQ:42获取中..");
    EXPECT_EQ(lines[1], "QQ:42获取完成!!空间音乐总数:" + std::to_string(c.songs.size()));
    EXPECT_EQ(lines.back(), c.summary);
    // Between the two listing lines and the summary, each listed song gets one line. The second
    // case prints 6 lines, leaving 3 song lines.
    std::vector<std::string> songLines(lines.begin() + 2, lines.end() - 1);
    std::sort(songLines.begin(), songLines.end());
    std::vector<std::string> expectedLines = c.songLines;
    std::sort(expectedLines.begin(), expectedLines.end());
    EXPECT_EQ(songLines, expectedLines) << result.err;
  }
}

// Standard output and --output hold the list exactly as without --download.
TEST_F(CliDownload, TheListIsWrittenAsWithoutDownload) {
  // Only /1.mp3 has a route, so every run with --download fails on /2.mp3 and exits kExitFailed.
  SongServer songs({{"/1.mp3", audio(mp3(2000, 'a'))}});
  const std::string playlist = playlistOf(songs, {{"One", "/1.mp3"}, {"Two", "/2.mp3"}});
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"tsv", {"42"}},
      {"json", {"42", "--format=json"}},
      {"m3u8 into a file",
       {"42", "--format", "m3u8", "--output", utf8FromPath(folder_ / "l.m3u8")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer service({httpAnswer(200, playlist)});
    const CliRun listed = run(c.arguments, settingsFor(service));
    const std::string listedFile = readAll(folder_ / "l.m3u8");
    std::vector<std::string> withDownload = c.arguments;
    // Each case downloads into a folder named after it, so the One-S.mp3 check below sees only
    // that case's download.
    withDownload.push_back("--download=" + utf8FromPath(folder_ / c.name));

    const CliRun downloaded = run(withDownload, settingsFor(service));

    EXPECT_EQ(downloaded.out, listed.out);
    EXPECT_EQ(readAll(folder_ / "l.m3u8"), listedFile);
    EXPECT_EQ(downloaded.status, kExitFailed) << "/2.mp3 is missing";
    // The download run's standard error repeats the listing lines, and its song lines and summary
    // come after them.
    EXPECT_TRUE(downloaded.err.starts_with(listed.err)) << downloaded.err;
    EXPECT_TRUE(fs::exists(folder_ / c.name / "One-S.mp3"));
  }
}

TEST_F(CliDownload, JobsAndFolderUsage) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // after the account
    int status;
  };
  const std::string into = utf8FromPath(folder_ / "songs");
  // Only 1 to 8 in plain digits is accepted. The following are usage errors: 0, 9, a word, a sign,
  // a fraction, 4294967300 (past the 32-bit unsigned range), a missing or empty value, --jobs
  // without --download, and --download without a folder.
  const Case cases[] = {
      {"one job", {"--download", into, "--jobs", "1"}, kExitAllFetched},
      {"eight jobs after =", {"--jobs=8", "--download=" + into}, kExitAllFetched},
      {"no jobs", {"--download", into, "--jobs", "0"}, kExitBadUsage},
      {"nine jobs", {"--download", into, "--jobs", "9"}, kExitBadUsage},
      {"a word", {"--download", into, "--jobs", "four"}, kExitBadUsage},
      {"a sign", {"--download", into, "--jobs=+4"}, kExitBadUsage},
      {"a fraction", {"--download", into, "--jobs=2.5"}, kExitBadUsage},
      {"a huge number", {"--download", into, "--jobs", "4294967300"}, kExitBadUsage},
      {"jobs without a value", {"--download", into, "--jobs"}, kExitBadUsage},
      {"jobs with an empty value", {"--download", into, "--jobs="}, kExitBadUsage},
      {"jobs without download", {"--jobs", "2"}, kExitBadUsage},
      {"download without a folder", {"--download"}, kExitBadUsage},
      {"download with an empty folder", {"--download="}, kExitBadUsage},
  };
  for (const Case& c : cases) {
    // The page is empty, so every accepted case lists zero songs and succeeds.
    LoopbackServer service({httpAnswer(200, "")});
    std::vector<std::string> arguments = {"42"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliRun result = run(arguments, settingsFor(service));
    EXPECT_EQ(result.status, c.status) << "case: " << c.name << "\n" << result.err;
    // A usage error stops before any request is sent, and its message names the download options.
    if (c.status == kExitBadUsage) {
      EXPECT_TRUE(service.requests().empty()) << "case: " << c.name;
      EXPECT_NE(result.err.find("--download DIR [--jobs N]"), std::string::npos)
          << "case: " << c.name << "\n"
          << result.err;
    }
  }
}

TEST_F(CliDownload, AFolderThatCannotBeMadeIsOneLine) {
  // A regular file stands where a parent folder should be, so creating into fails.
  writeAll(folder_ / "file", "not a folder");
  SongServer songs({{"/1.mp3", audio(mp3(2000, 'a'))}});
  LoopbackServer service({httpAnswer(200, playlistOf(songs, {{"One", "/1.mp3"}}))});
  const fs::path into = folder_ / "file" / "songs";

  const CliRun result = run({"42", "--download", utf8FromPath(into)}, settingsFor(service));

  EXPECT_EQ(result.status, kExitFailed);
  EXPECT_TRUE(songs.requests().empty());
  const std::vector<std::string> lines = linesOf(result.err);
  // There are exactly three lines: the two listing lines and the cannot-create line, with no song
  // lines and no summary.
  ASSERT_EQ(lines.size(), 3u) << result.err;
  EXPECT_TRUE(lines[2].starts_with("mernalt-lirvane-cli: cannot create " + utf8FromPath(into)))
      << lines[2];
}

// Ctrl+C reaches the download through the interrupt watch: every song
// stops, only .part files stay, and the run says so and fails.
TEST_F(CliDownload, AnInterruptLeavesOnlyPartFiles) {
  auto songs = std::make_unique<SongServer>(std::map<std::string, SongRoute>{
      {"/1.mp3", hanging(mp3(100000, 'a'))}, {"/2.mp3", hanging(mp3(100000, 'b'))}});
  LoopbackServer service(
      {httpAnswer(200, playlistOf(*songs, {{"One", "/1.mp3"}, {"Two", "/2.mp3"}, {"3", "/3"}}))});
  // stop is set on the cli thread, when the program calls watchInterrupts, and read on this
  // thread, so the mutex guards it. TestWatch's destructor sets watchEnded, so the check below
  // shows the program released its watch before returning.
  std::function<void()> stop;
  bool watchEnded = false;
  class TestWatch : public InterruptWatch {
   public:
    explicit TestWatch(bool& ended) : ended_(ended) {}
    ~TestWatch() override { ended_ = true; }

   private:
    bool& ended_;
  };
  std::mutex mutex;
  DownloadSurroundings download = quickDownloads();
  download.watchInterrupts = [&](std::function<void()> onInterrupt) {
    const std::lock_guard lock(mutex);
    stop = std::move(onInterrupt);
    return std::make_unique<TestWatch>(watchEnded);
  };
  CliRun result;
  // The run blocks on the hanging songs, so it runs on its own thread while this thread waits for
  // the .part files and then interrupts.
  std::thread cli([&] {
    result = run({"42", "--download", utf8FromPath(folder_), "--jobs", "2"}, settingsFor(service),
                 download);
  });

  // Both songs have begun their files: the interrupt comes part-way.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(folder_ / "One-S.mp3.part") && fs::exists(folder_ / "Two-S.mp3.part"))) {
    std::this_thread::sleep_for(10ms);
  }
  {
    const std::lock_guard lock(mutex);
    ASSERT_TRUE(stop) << "no interrupt watch while downloading";
    // Calling the program's own callback stands in for Ctrl+C.
    stop();
  }
  cli.join();
  // The song server is destroyed only after join, so the run must have ended through the
  // interrupt, not because the hanging answers closed.
  songs.reset();

  EXPECT_EQ(result.status, kExitFailed);
  EXPECT_TRUE(watchEnded);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : filesIn(folder_)) names.push_back(name);
  // The names come out sorted. /3 never started under two jobs, so it has no file, and neither
  // song completed.
  EXPECT_EQ(names, (std::vector<std::string>{"One-S.mp3.part", "Two-S.mp3.part"}));
  // 未完成:3 counts all three listed songs as unfinished; none counts as failed.
  EXPECT_TRUE(result.err.ends_with("\n下载已取消!!成功:0 已存在:0 失败:0 未完成:3\n"))
      << result.err;
}

TEST_F(CliDownload, OnATerminalOneLineIsRedrawn) {
  // mp3(300000, 'a') is a 300000-byte body, large enough that the progress line is redrawn while
  // it downloads.
  SongServer songs({{"/1.mp3", audio(mp3(300000, 'a'))}}, 1'000'000);
  LoopbackServer service(
      {httpAnswer(200, playlistOf(songs, {{"One", "/1.mp3"}, {"Gone", "/gone.mp3"}}))});

  const CliRun result = run({"42", "--download", utf8FromPath(folder_), "--jobs=1"},
                            settingsFor(service), quickDownloads(ProgressDisplay::kRedrawn));

  EXPECT_EQ(result.status, kExitFailed);
  const std::string listing = "QQ:42获取中..\nQQ:42获取完成!!空间音乐总数:2\n";
  ASSERT_TRUE(result.err.starts_with(listing)) << result.err;
  const std::string progress = result.err.substr(listing.size());
  EXPECT_TRUE(progress.starts_with("\r下载中 0/2 ")) << progress;
  // A failure goes above the line; a saved song only moves it on.
  EXPECT_NE(progress.find("\r失败 Gone-S：HTTP 404\x1b[K\n"), std::string::npos) << progress;
  EXPECT_EQ(progress.find("完成 "), std::string::npos) << progress;
  // \x1b[K erases whatever a longer earlier line left to the right of the cursor.
  EXPECT_TRUE(progress.ends_with("\r下载完成!!成功:1 已存在:0 失败:1\x1b[K\n")) << progress;
  // Only two newlines appear, one after the failure line and one after the summary; every other
  // update starts with \r and overwrites the line.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 2) << progress;
}

TEST(CliDownloadLine, RedrawnInPlace) {
  struct Case {
    const char* name;
    ProgressDisplay display;
    std::size_t columnsBefore;
    std::string line;
    std::string shown;
    std::size_t columnsAfter;
  };
  // kRedrawn erases with \x1b[K and leaves columns alone. kRedrawnPadded pads with spaces up to
  // the previous width and stores the new width. 下载中 counts 2 columns per character (6) and " 1/2
  // 50%" counts 8, making 14; after a 20-column line that leaves 20 - 14 = 6 spaces of padding. In
  // the last case the ESC byte becomes a space and the rest of the sequence stays as text.
  const Case cases[] = {
      {"erased to the end", ProgressDisplay::kRedrawn, 0, "下载中 1/2 50%",
       "\r下载中 1/2 50%\x1b[K", 0},
      {"a longer line needs no padding", ProgressDisplay::kRedrawnPadded, 5, "下载中 1/2 50%",
       "\r下载中 1/2 50%", 14},
      {"a shorter line is padded", ProgressDisplay::kRedrawnPadded, 20, "下载中 1/2 50%",
       "\r下载中 1/2 50%      ", 14},
      {"controls as spaces", ProgressDisplay::kRedrawn, 0, "a\x1b[2Jb", "\ra [2Jb\x1b[K", 0},
  };
  for (const Case& c : cases) {
    std::size_t columns = c.columnsBefore;
    // columns is passed by reference and carries the width from one redraw to the next.
    EXPECT_EQ(redrawnLine(Utf8(c.line), c.display, columns), c.shown) << "case: " << c.name;
    if (c.display == ProgressDisplay::kRedrawnPadded) {
      EXPECT_EQ(columns, c.columnsAfter) << "case: " << c.name;
    }
  }
}

// A song's name comes from the service: it must not act on the terminal.
TEST_F(CliDownload, SongLinesCarryNoControlCharacters) {
  SongServer songs({});
  LoopbackServer service(
      {httpAnswer(200, playlistOf(songs, {{"\x1b]0;PWNED\x07\x1b[2J", "/gone.mp3"}}))});

  const CliRun result = run({"42", "--download", utf8FromPath(folder_)}, settingsFor(service));

  EXPECT_EQ(result.status, kExitFailed);
  // ESC and BEL in the title each show as a single space, so the failure line keeps the rest of
  // the title readable.
  EXPECT_NE(result.err.find("失败  ]0;PWNED  [2J-S：HTTP 404\n"), std::string::npos) << result.err;
  // Only newline and printable bytes (0x20 and up, except DEL) may appear; bytes at 0x80 and
  // above, as in UTF-8, pass.
  for (const char byte : result.err) {
    const auto code = static_cast<unsigned char>(byte);
    EXPECT_TRUE(byte == '\n' || (code >= 0x20 && code != 0x7F)) << "byte " << int{code};
  }
}

}  // namespace
