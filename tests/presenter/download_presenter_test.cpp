// The downloads of the list menu against a fake main window, a fake download
// window and a server of songs on 127.0.0.1, the test's own thread standing
// in for the GUI thread.
#include "presenter/download_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "common/gbk.h"
#include "fake_download_view.h"
#include "fake_view.h"
#include "presenter/window_presenter.h"
#include "regex/regex_object.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

std::string joined(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// Music by its first bytes, `size` bytes long.
std::string mp3(std::size_t size) {
  std::string bytes = "ID3\x04";
  bytes.resize(size, 'm');
  return bytes;
}

SongRoute audio(std::size_t size) {
  SongRoute route;
  route.body = mp3(size);
  return route;
}

// A route whose answer stops after a few bytes and then sends nothing: the
// download keeps running until it is stopped.
SongRoute hanging() {
  SongRoute route = audio(100000);
  route.cutAfter = 20000;  // enough for a .part file
  route.hang = true;
  return route;
}

// The main window and the download window over their fakes; the playlist
// fetch goes to `playlists` when one is given.
struct Fixture {
  using StartThread = std::function<std::thread(std::function<void()>)>;

  explicit Fixture(const SongServer& songs, const LoopbackServer* playlists = nullptr,
                   StartThread startThread = {})
      : server(songs),
        presenter(view, regex, gui.runner(), settings(playlists, std::move(startThread)),
                  &downloadView) {}

  static PresenterSettings settings(const LoopbackServer* playlists, StartThread startThread) {
    PresenterSettings settings;
    if (startThread) settings.download.startThread = std::move(startThread);
    if (playlists) settings.fetch.urlPrefix = playlists->url("/list?uin=");
    settings.download.download.jobs = 1;  // the rows start in list order
    return settings;
  }

  // A row "<name>-x" for the song at /<name>.mp3.
  SongRow row(const std::string& name) const {
    return {name + "-x", server.url("/" + name + ".mp3")};
  }

  // Picks `choice` from the list menu.
  void choose(ListMenuChoice choice) {
    view.menuChoice = choice;
    presenter.onListRightClick();
  }

  DownloadPresenter& downloads() { return *presenter.downloads(); }

  ::testing::AssertionResult runToEnd() {
    if (!gui.runUntil([this] { return !downloads().running(); }, 20s)) {
      return ::testing::AssertionFailure()
             << "the download did not end: " << downloadView.totalLine;
    }
    return ::testing::AssertionSuccess();
  }

  // Runs the GUI thread until row `index` shows `state`.
  ::testing::AssertionResult runUntilShown(std::size_t index, const std::string& state) {
    const bool shown = gui.runUntil(
        [&] {
          const Lines states = downloadView.states();
          return index < states.size() && states[index].starts_with(state);
        },
        10s);
    if (!shown)
      return ::testing::AssertionFailure() << "row " << index << " never showed " << state;
    return ::testing::AssertionSuccess();
  }

  const SongServer& server;
  ScratchFolder folder{"lirvane-download-presenter-"};
  ManualGuiThread gui;  // outlives the presenter's workers, which hand it tasks
  FakeView view;
  FakeDownloadView downloadView;
  RegexObject regex;
  WindowPresenter presenter;
};

// The menu as "text" or "(text)" when greyed, "-" for a separator.
Lines menuLines(const std::vector<ListMenuItem>& items) {
  Lines lines;
  for (const ListMenuItem& item : items) {
    const std::string text = item.entry.isSeparator() ? "-" : gbkToUtf8(item.entry.text).str();
    lines.push_back(item.enabled ? text : "(" + text + ")");
  }
  return lines;
}

TEST(DownloadPresenter, TheMenuInEachState) {
  struct Case {
    const char* name;
    bool rows;
    bool running;
    Lines menu;
  };
  const Case cases[] = {
      {"empty list",
       false,
       false,
       {"(复制歌曲名/歌手)", "(复制歌曲地址)", "(全部清空)", "(-)", "(打开歌曲地址)",
        "(导出列表...)", "(-)", "(下载选中歌曲)", "(全部下载...)"}},
      {"rows",
       true,
       false,
       {"复制歌曲名/歌手", "复制歌曲地址", "全部清空", "-", "打开歌曲地址", "导出列表...", "-",
        "下载选中歌曲", "全部下载..."}},
      {"running",
       true,
       true,
       {"复制歌曲名/歌手", "复制歌曲地址", "全部清空", "-", "打开歌曲地址", "导出列表...", "-",
        "停止下载", "显示下载"}},
      // The list emptied during a download: the download can still be
      // stopped and watched.
      {"running, list emptied",
       false,
       true,
       {"(复制歌曲名/歌手)", "(复制歌曲地址)", "(全部清空)", "(-)", "(打开歌曲地址)",
        "(导出列表...)", "(-)", "停止下载", "显示下载"}},
  };
  SongServer server({{"/slow.mp3", hanging()}});
  for (const Case& c : cases) {
    Fixture f(server);
    f.view.rows = {f.row("slow")};
    if (c.running) {
      f.downloadView.folderAnswers = {f.folder.path()};
      f.choose(ListMenuChoice::kDownloadAll);
      ASSERT_TRUE(f.downloads().running()) << "case: " << c.name;
    }
    if (!c.rows) f.view.rows.clear();
    f.choose(ListMenuChoice::kNone);
    EXPECT_EQ(menuLines(f.view.menuItems), c.menu) << "case: " << c.name << "\n"
                                                   << joined(menuLines(f.view.menuItems));
  }
}

TEST(DownloadPresenter, GreyedOrAbsentItemsRunNothing) {
  SongServer server({{"/a.mp3", audio(2000)}});
  Fixture f(server);
  f.downloadView.folderAnswers = {f.folder.path()};
  f.choose(ListMenuChoice::kDownloadAll);  // greyed: the list is empty
  f.view.rows = {f.row("a")};
  f.choose(ListMenuChoice::kStopDownload);  // not offered: nothing runs
  f.choose(ListMenuChoice::kShowDownload);
  EXPECT_EQ(f.downloadView.events, Lines{}) << joined(f.downloadView.events);
}

TEST(DownloadPresenter, TheFolderIsAskedOnceForTheSelectedSong) {
  SongServer server({{"/a.mp3", audio(2000)}, {"/b.mp3", audio(3000)}});
  Fixture f(server);
  ScratchFolder other("lirvane-download-presenter-all-");
  f.view.rows = {f.row("a"), f.row("b")};

  // No row selected: nothing happens, no dialog.
  f.choose(ListMenuChoice::kDownloadSelected);
  EXPECT_EQ(f.downloadView.events, Lines{});

  f.view.selected = 0;
  f.downloadView.folderAnswers = {f.folder.path(), other.path()};
  f.choose(ListMenuChoice::kDownloadSelected);
  ASSERT_TRUE(f.runToEnd());
  f.view.selected = 1;
  f.choose(ListMenuChoice::kDownloadSelected);  // the same folder, no dialog
  ASSERT_TRUE(f.runToEnd());
  EXPECT_TRUE(fs::exists(f.folder.path() / "a-x.mp3"));
  EXPECT_TRUE(fs::exists(f.folder.path() / "b-x.mp3"));

  // 全部下载... asks every time, then remembers its folder too.
  f.choose(ListMenuChoice::kDownloadAll);
  ASSERT_TRUE(f.runToEnd());
  EXPECT_TRUE(fs::exists(other.path() / "a-x.mp3"));
  EXPECT_TRUE(fs::exists(other.path() / "b-x.mp3"));
  f.choose(ListMenuChoice::kDownloadAll);  // the dialog cancelled: nothing starts
  f.presenter.downloads()->onOpenFolderClicked();

  const Lines expected = {
      // a: the folder asked for
      "folder dialog",
      "start 1",
      "ended",
      "taskbar off",
      // b: the same folder
      "start 1",
      "ended",
      "taskbar off",
      // all: a folder asked for, then the same again, cancelled
      "folder dialog",
      "start 2",
      "ended",
      "taskbar off",
      "folder dialog",
      "open " + other.path().string(),
  };
  EXPECT_EQ(f.downloadView.events, expected) << joined(f.downloadView.events);
}

TEST(DownloadPresenter, EachRowEndsWithItsStateAndTheLastLineCounts) {
  SongRoute gone;
  gone.status = 404;
  gone.contentType = "text/html";
  gone.body = "<html>gone</html>";
  SongRoute page = audio(0);
  page.contentType = "text/html";
  page.body = "<html>no music here</html>";
  SongServer server({{"/ok.mp3", audio(3000)},
                     {"/gone.mp3", gone},
                     {"/page.mp3", page},
                     {"/there.mp3", audio(3000)}});
  Fixture f(server);
  {
    std::ofstream existing(f.folder.path() / "there-x.mp3");
    existing << mp3(10);
  }
  f.view.rows = {f.row("ok"),
                 f.row("gone"),
                 f.row("page"),
                 f.row("there"),
                 {"ftp-x", "ftp://127.0.0.1/ftp.mp3"}};
  f.downloadView.folderAnswers = {f.folder.path()};
  f.choose(ListMenuChoice::kDownloadAll);
  ASSERT_TRUE(f.runToEnd());

  const Lines states = {"完成", "失败：HTTP 404", "失败：不是音频文件", "已存在", "失败：地址无效"};
  EXPECT_EQ(f.downloadView.states(), states) << joined(f.downloadView.states());
  EXPECT_EQ(f.downloadView.rows[0].size.str(), "2 KB");
  EXPECT_EQ(f.downloadView.rows[0].progress, 1.0);
  EXPECT_EQ(f.downloadView.rows[3].progress, 1.0);
  EXPECT_EQ(f.downloadView.totalLine, "下载完成!!成功:1 已存在:1 失败:3");
  EXPECT_EQ(f.downloadView.taskbar, std::nullopt);
  EXPECT_EQ(f.downloadView.total, 1.0);
  EXPECT_EQ(f.downloadView.names, (Lines{"ok-x", "gone-x", "page-x", "there-x", "ftp-x"}));
}

// Reports that pile up while the GUI thread is busy reach it as one update.
TEST(DownloadPresenter, ReportsWaitingForTheGuiThreadMakeOneUpdate) {
  SongServer server({{"/a.mp3", audio(40000)}, {"/b.mp3", audio(40000)}}, 100000);
  std::atomic<bool> workerDone{false};
  Fixture f(server, nullptr, [&](std::function<void()> body) {
    return std::thread([&workerDone, body = std::move(body)] {
      body();
      workerDone = true;
    });
  });
  f.view.rows = {f.row("a"), f.row("b")};
  f.downloadView.folderAnswers = {f.folder.path()};
  f.choose(ListMenuChoice::kDownloadAll);
  // The whole download, its closing report included, runs without the GUI
  // thread: every report joins the one hand-over on its way.
  const auto until = Clock::now() + 20s;
  while (!workerDone && Clock::now() < until) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(workerDone);
  EXPECT_EQ(f.gui.queued(), 1u);
  ASSERT_TRUE(f.runToEnd());
  EXPECT_EQ(f.downloadView.updates.size(), 1u);
  EXPECT_EQ(f.downloadView.states(), (Lines{"完成", "完成"}));
  EXPECT_EQ(f.downloadView.totalLine, "下载完成!!成功:2 已存在:0 失败:0");
}

// With the GUI thread free the window is updated as the reports come, about
// ten times a second and no more.
TEST(DownloadPresenter, UpdatesComeAtMostTenTimesASecond) {
  SongServer server({{"/a.mp3", audio(150000)}}, 100000);
  Fixture f(server);
  f.view.rows = {f.row("a")};
  f.downloadView.folderAnswers = {f.folder.path()};
  const auto start = Clock::now();
  f.choose(ListMenuChoice::kDownloadAll);
  ASSERT_TRUE(f.runToEnd());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The last report comes at once, after the paced ones.
  EXPECT_LE(static_cast<double>(f.downloadView.updates.size()), seconds * 10 + 3)
      << seconds << " s";
  EXPECT_GE(f.downloadView.updates.size(), 3u) << "the progress was not shown as it came";
  // A running row showed its percent, the total line its count and rate.
  bool percentShown = false;
  bool totalShown = false;
  for (const DownloadUpdate& update : f.downloadView.updates) {
    for (const auto& [index, row] : update.rows) {
      percentShown |= row.state.str().starts_with("下载中 ") && row.state.str().ends_with("%");
    }
    totalShown |= update.totalLine.str().starts_with("已完成 0/1，") &&
                  update.totalLine.str().find("/s") != std::string::npos;
  }
  EXPECT_TRUE(percentShown);
  EXPECT_TRUE(totalShown);
}

TEST(DownloadPresenter, StopPartWayKeepsTheRowsAndThePartFile) {
  SongServer server({{"/a.mp3", audio(2000)}, {"/slow.mp3", hanging()}, {"/c.mp3", audio(2000)}});
  Fixture f(server);
  f.view.rows = {f.row("a"), f.row("slow"), f.row("c")};
  f.downloadView.folderAnswers = {f.folder.path()};
  f.choose(ListMenuChoice::kDownloadAll);
  ASSERT_TRUE(f.runUntilShown(1, "下载中 "));
  f.choose(ListMenuChoice::kShowDownload);  // the window again, the download untouched
  EXPECT_EQ(f.downloadView.events.back(), "show");
  EXPECT_TRUE(f.downloads().running());
  f.choose(ListMenuChoice::kStopDownload);
  ASSERT_TRUE(f.runToEnd());

  EXPECT_EQ(f.downloadView.states(), (Lines{"完成", "已取消", "等待"}));
  EXPECT_EQ(f.downloadView.totalLine, "下载已取消!!成功:1 已存在:0 失败:0 未完成:2");
  EXPECT_TRUE(fs::exists(f.folder.path() / "slow-x.mp3.part"));
  EXPECT_FALSE(fs::exists(f.folder.path() / "slow-x.mp3"));
  // The menu offers the download items again.
  f.choose(ListMenuChoice::kNone);
  EXPECT_EQ(menuLines(f.view.menuItems).back(), "全部下载...");
}

TEST(DownloadPresenter, ClosingPartWayStopsPromptlyAndLeavesTheWindowAlone) {
  SongServer server({{"/slow.mp3", hanging()}});
  Fixture f(server);
  f.view.rows = {f.row("slow")};
  f.downloadView.folderAnswers = {f.folder.path()};
  f.choose(ListMenuChoice::kDownloadAll);
  ASSERT_TRUE(f.runUntilShown(0, "下载中 "));

  const auto start = Clock::now();
  f.presenter.shutDown();
  // The core ends within about 100 ms; a loaded machine under a sanitizer
  // gets twenty times that.
  EXPECT_LT(Clock::now() - start, 2s);
  const std::size_t updates = f.downloadView.updates.size();
  const Lines events = f.downloadView.events;
  while (f.gui.runOne(200ms)) {
  }
  EXPECT_EQ(f.downloadView.updates.size(), updates);
  EXPECT_EQ(f.downloadView.events, events);
  EXPECT_TRUE(fs::exists(f.folder.path() / "slow-x.mp3.part"));
}

// The download has its own copy of the rows: the list emptied and refilled
// by another account's fetch does not change what it saves.
TEST(DownloadPresenter, TheListMayChangeDuringADownload) {
  SongServer server({{"/a.mp3", audio(30000)}, {"/b.mp3", audio(30000)}}, 60000);
  LoopbackServer playlists(
      {httpAnswer(200, playlistXml({songXml("other", "new", "http://m/new.mp3")}))});
  Fixture f(server, &playlists);
  f.view.rows = {f.row("a"), f.row("b")};
  f.downloadView.folderAnswers = {f.folder.path()};
  f.choose(ListMenuChoice::kDownloadAll);
  ASSERT_TRUE(f.runUntilShown(0, "下载中"));

  f.choose(ListMenuChoice::kClearAll);
  f.view.numberBox = "42";
  f.presenter.onFetchClicked();
  ASSERT_TRUE(f.gui.runUntil([&] { return !f.presenter.fetching(); }, 10s));
  ASSERT_EQ(f.view.rows.size(), 1u);
  ASSERT_TRUE(f.runToEnd());

  EXPECT_EQ(f.downloadView.states(), (Lines{"完成", "完成"}));
  EXPECT_EQ(f.downloadView.totalLine, "下载完成!!成功:2 已存在:0 失败:0");
  EXPECT_EQ(readAll(f.folder.path() / "a-x.mp3"), mp3(30000));
  EXPECT_EQ(readAll(f.folder.path() / "b-x.mp3"), mp3(30000));
}

}  // namespace
