// The Win32 download window driven through the window messages a user's
// actions produce: the list menu, the system's folder dialog, the download
// window's buttons and the main window's close, against a loopback server
// for the service and one for the songs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk.h"
#include "common/utf8_path.h"
#include "presenter/download_texts.h"
#include "presenter/status_texts.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"
#include "win32/control_ids.h"
#include "win32/wide_text.h"
#include "win32/window_driver.h"

namespace {

using namespace stand_in_songs;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace win32_ids;

// The download's list: the name column, the size, the percent, the state.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kPercentColumn = 2;
constexpr int kStateColumn = 3;

std::wstring programPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"window_under_test.exe";
}

// A listed song: its title (UTF-8; every singer is "S") and its path on the
// song server.
struct Listed {
  std::string title;
  std::string path;
  std::string name() const { return title + "-S"; }  // the row's name, the file's stem
};

std::string playlistOf(const SongServer& songs, const std::vector<Listed>& listed) {
  std::vector<std::string> entries;
  for (const Listed& song : listed) {
    entries.push_back(songXml("S", utf8ToGbk(std::string_view(song.title)), songs.url(song.path)));
  }
  return playlistXml(entries);
}

std::wstring wide(const std::string& utf8) { return toWide(Utf8(utf8)); }

// What a folder holds, by file name.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(utf8FromPath(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

class DownloadWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.created()); }

  // The program against `service`, the list filled with its `songs` songs.
  void startWithList(const LoopbackServer& service, int songs, const std::wstring& more = L"") {
    window_.emplace(programPath(), L"--service " + toWide(service.url("/playlist?uin=")) + more);
    ASSERT_TRUE(window_->started());
    window_->pressKey(window_->control(kSongList), VK_TAB);  // to the number box, which empties
    ASSERT_TRUE(waitUntil([&] { return window_->numberBoxText().empty(); }, 5s));
    window_->type(window_->control(kNumberBox), L"8");
    ASSERT_TRUE(waitUntil([&] { return window_->numberBoxText() == L"8"; }, 5s));
    window_->click(kFetchButton);
    const std::wstring done = toWide(closingStatus("8", FetchOutcome::done(songs)));
    ASSERT_TRUE(waitUntil([&] { return window_->statusText(0) == done; }, 15s));
  }

  // "全部下载..." from the real list menu, the folder typed into the real
  // folder dialog: the download window once it shows.
  HWND downloadAllInto(const fs::path& folder) {
    if (!window_->chooseFromListMenu(0, L"全部下载...")) return nullptr;
    const HWND dialog = window_->folderDialog(20s);
    if (dialog == nullptr) return nullptr;
    WindowDriver::chooseFolder(dialog, folder.wstring());
    if (!waitUntil([&] { return !IsWindow(dialog); }, 10s)) {
      ADD_FAILURE() << "the folder dialog stays open:\n"
                    << utf8FromPath(WindowDriver::describeControls(dialog));
      return nullptr;
    }
    HWND shown = nullptr;
    waitUntil(
        [&] { return (shown = window_->downloadWindow()) != nullptr && IsWindowVisible(shown); },
        10s);
    return shown;
  }

  std::wstring cell(HWND download, int row, int column) const {
    return window_->itemText(GetDlgItem(download, kDownloadList), row, column);
  }
  static std::wstring totalLine(HWND download) {
    return WindowDriver::textOf(GetDlgItem(download, kTotalLine));
  }
  // The song is part-way: its first bytes have come, so its .part file is
  // there ("下载中" alone until its size is known, then with its percent).
  bool rowRuns(HWND download, int row) const {
    const std::wstring state = cell(download, row, kStateColumn);
    return state.starts_with(L"下载中 ") && state.ends_with(L"%");
  }

  ScratchFolder folder_{"lirvane-download-"};
  std::optional<WindowDriver> window_;
};

TEST_F(DownloadWindowTest, DownloadAllThroughTheFolderDialogSavesEverySong) {
  const std::vector<Listed> listed = {{"晴天", "/1.mp3"}, {"Two", "/2"}, {"三", "/3.mp3"}};
  const std::vector<std::string> bodies = {mp3(300000, 'a'), mp3(2000, 'b'), mp3(70000, 'c')};
  SongServer songs(
      {{"/1.mp3", audio(bodies[0])}, {"/2", audio(bodies[1])}, {"/3.mp3", audio(bodies[2])}});
  LoopbackServer service({httpAnswer(200, playlistOf(songs, listed))});
  ASSERT_NO_FATAL_FAILURE(startWithList(service, 3));

  // Cancelled, the dialog starts nothing.
  ASSERT_TRUE(window_->chooseFromListMenu(0, L"全部下载..."));
  const HWND cancelled = window_->folderDialog(20s);
  ASSERT_NE(cancelled, nullptr);
  WindowDriver::pressButton(cancelled, IDCANCEL);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(cancelled); }, 10s));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(window_->downloadWindow() == nullptr || !IsWindowVisible(window_->downloadWindow()));
  EXPECT_TRUE(songs.requests().empty());

  const HWND download = downloadAllInto(folder_.path());
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(GetWindow(download, GW_OWNER), window_->handle());
  EXPECT_EQ(WindowDriver::textOf(download), L"下载");
  const std::wstring closing = L"下载完成!!成功:3 已存在:0 失败:0";
  ASSERT_TRUE(waitUntil([&] { return totalLine(download) == closing; }, 30s))
      << utf8FromPath(totalLine(download));

  for (std::size_t row = 0; row < listed.size(); ++row) {
    SCOPED_TRACE(listed[row].name());
    const int at = static_cast<int>(row);
    EXPECT_EQ(cell(download, at, kNameColumn), wide(listed[row].name()));
    EXPECT_EQ(cell(download, at, kSizeColumn), toWide(sizeText(bodies[row].size())));
    EXPECT_EQ(cell(download, at, kPercentColumn), L"100%");
    EXPECT_EQ(cell(download, at, kStateColumn), L"完成");
    EXPECT_EQ(readAll(folder_.path() / pathFromUtf8(listed[row].name() + ".mp3")), bodies[row]);
  }
  EXPECT_EQ(filesIn(folder_.path()).size(), listed.size());
  const auto [position, end] = WindowDriver::progressOf(GetDlgItem(download, kTotalBar));
  EXPECT_EQ(position, end);
  EXPECT_GT(end, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(download, kStopButton)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(download, kOpenFolderButton)));
}

// Five slow songs, four at a time: the menu offers to stop and to show the
// download, the window closed only hides, and 停止 leaves the running songs'
// .part files and the fifth untouched.
TEST_F(DownloadWindowTest, StopPartWayKeepsThePartFilesAndTheMenuFollowsTheDownload) {
  std::vector<Listed> listed;
  std::map<std::string, SongRoute> routes;
  for (int n = 1; n <= 5; ++n) {
    listed.push_back({"Song " + std::to_string(n), "/" + std::to_string(n) + ".mp3"});
    routes[listed.back().path] = audio(mp3(4'000'000, static_cast<char>('a' + n)));
  }
  SongServer songs(routes, 40'000);  // 100 s a song: still running when stopped
  SongServer fast(routes);           // the same songs at full speed, for carrying on
  LoopbackServer service(
      {httpAnswer(200, playlistOf(songs, listed)), httpAnswer(200, playlistOf(fast, listed))});
  ASSERT_NO_FATAL_FAILURE(startWithList(service, 5, L" --jobs 4"));
  const HWND download = downloadAllInto(folder_.path());
  ASSERT_NE(download, nullptr);
  ASSERT_TRUE(waitUntil([&] { return rowRuns(download, 0) && rowRuns(download, 3); }, 20s))
      << utf8FromPath(cell(download, 0, kStateColumn));
  EXPECT_EQ(cell(download, 4, kStateColumn), L"等待");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(download, kStopButton)));

  const HWND menu = window_->openListMenu(0, 10s);
  ASSERT_NE(menu, nullptr);
  const std::vector<WindowDriver::MenuLine> lines = window_->menuLines(menu);
  ASSERT_TRUE(window_->closeMenu(menu));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_TRUE(lines[6].separator);
  EXPECT_EQ(lines[7], (WindowDriver::MenuLine{false, true, L"停止下载"}));
  EXPECT_EQ(lines[8], (WindowDriver::MenuLine{false, true, L"显示下载"}));

  // Closing the window (its close button, or Esc in its list) only hides
  // it; 显示下载 brings it back.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "WM_CLOSE");
    if (escape) {
      window_->pressKey(GetDlgItem(download, kDownloadList), VK_ESCAPE);
    } else {
      PostMessageW(download, WM_CLOSE, 0, 0);
    }
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(download); }, 5s));
    EXPECT_TRUE(rowRuns(download, 0));
    ASSERT_TRUE(window_->chooseFromListMenu(0, L"显示下载"));
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(download) != FALSE; }, 5s));
  }

  PostMessageW(GetDlgItem(download, kStopButton), BM_CLICK, 0, 0);
  const std::wstring closing = L"下载已取消!!成功:0 已存在:0 失败:0 未完成:5";
  ASSERT_TRUE(waitUntil([&] { return totalLine(download) == closing; }, 10s))
      << utf8FromPath(totalLine(download));
  for (int row = 0; row < 4; ++row) EXPECT_EQ(cell(download, row, kStateColumn), L"已取消") << row;
  EXPECT_EQ(cell(download, 4, kStateColumn), L"等待");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(download, kStopButton)));
  EXPECT_EQ(filesIn(folder_.path()),
            (std::vector<std::string>{"Song 1-S.mp3.part", "Song 2-S.mp3.part", "Song 3-S.mp3.part",
                                      "Song 4-S.mp3.part"}));

  // The list fetched again, now from the fast server, and downloaded into
  // the same folder: the four carry on from their .part files.
  window_->click(kFetchButton);
  const std::wstring fastFirst = toWide(fast.url(listed[0].path));
  ASSERT_TRUE(waitUntil(
      [&] { return window_->itemText(window_->control(kSongList), 0, 1) == fastFirst; }, 15s));
  ASSERT_EQ(downloadAllInto(folder_.path()), download);
  const std::wstring done = L"下载完成!!成功:5 已存在:0 失败:0";
  ASSERT_TRUE(waitUntil([&] { return totalLine(download) == done; }, 30s))
      << utf8FromPath(totalLine(download));
  for (const Listed& song : listed) {
    EXPECT_TRUE(readAll(folder_.path() / pathFromUtf8(song.title + "-S.mp3")) ==
                routes[song.path].body)
        << song.title;
  }
  int ranges = 0;
  for (const std::string& request : fast.requests())
    ranges += request.find("Range: bytes=") != std::string::npos;
  EXPECT_EQ(ranges, 4);
}

TEST_F(DownloadWindowTest, ClosingTheMainWindowDuringADownloadStopsItPromptly) {
  const std::vector<Listed> listed = {{"One", "/1.mp3"}, {"Two", "/2.mp3"}};
  SongServer songs({{"/1.mp3", audio(mp3(4'000'000, 'a'))}, {"/2.mp3", audio(mp3(4'000'000, 'b'))}},
                   40'000);
  LoopbackServer service({httpAnswer(200, playlistOf(songs, listed))});
  ASSERT_NO_FATAL_FAILURE(startWithList(service, 2));
  const HWND download = downloadAllInto(folder_.path());
  ASSERT_NE(download, nullptr);
  ASSERT_TRUE(waitUntil([&] { return rowRuns(download, 0) && rowRuns(download, 1); }, 20s));

  const auto closed = std::chrono::steady_clock::now();
  PostMessageW(window_->handle(), WM_CLOSE, 0, 0);
  // The download ends within about a second; five is loose for a loaded machine.
  const std::optional<DWORD> exitCode = window_->exitCodeWithin(5s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - closed);
  ASSERT_TRUE(exitCode.has_value()) << "still running 5 s after the close";
  EXPECT_EQ(*exitCode, 0u);
  RecordProperty("exit_ms", static_cast<int>(took.count()));
  std::printf("the program ended %lld ms after the close\n", static_cast<long long>(took.count()));
  EXPECT_EQ(filesIn(folder_.path()),
            (std::vector<std::string>{"One-S.mp3.part", "Two-S.mp3.part"}));
}

}  // namespace
