#include "presenter/window_presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <system_error>

#include "common/utf8_path.h"
#include "export/list_export.h"
#include "fake_view.h"
#include "presenter/status_texts.h"
#include "regex/regex_object.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kTarget = "/fcg-bin/cgi_playlist_xml.fcg?uin=";
// The fetches' stall time-out; a test that waits for something else than a
// stall allows a fraction of it.
constexpr std::chrono::milliseconds kStallTimeout = 5s;
const std::vector<SongRow> kOldRows = {{"old-one", "http://old/1"}, {"old-two", "http://old/2"}};

std::string joined(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

std::string numberedSongs(int count) {
  std::vector<std::string> songs;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    songs.push_back(songXml("singer" + n, "title" + n, "http://m/" + n + ".mp3"));
  }
  return playlistXml(songs);
}

SongRow numberedRow(int i) {
  const std::string n = std::to_string(i);
  return {"title" + n + "-singer" + n, "http://m/" + n + ".mp3"};
}

// A clock that moves on by one millisecond at every reading, so that a
// slice of 8 ms ends after a known amount of work.
std::function<std::chrono::steady_clock::time_point()> steppingClock() {
  auto ticks = std::make_shared<int>(0);
  return [ticks] {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds((*ticks)++));
  };
}

// The presenter over a FakeView, fetching from `server`.
struct Fixture {
  explicit Fixture(const LoopbackServer& server, PresenterSettings settings = {})
      : presenter(view, regex, gui.runner(), withServer(server, std::move(settings))) {}

  static PresenterSettings withServer(const LoopbackServer& server, PresenterSettings settings) {
    settings.fetch.urlPrefix = server.url(kTarget);
    settings.fetch.http.stallTimeout = kStallTimeout;
    return settings;
  }

  // Clicks "音乐获取" and runs the GUI thread until the closing status.
  ::testing::AssertionResult fetch() {
    presenter.onFetchClicked();
    if (!presenter.fetching()) return ::testing::AssertionFailure() << "no fetch started";
    if (!gui.runUntil([this] { return !presenter.fetching(); })) {
      return ::testing::AssertionFailure() << "no closing status:\n" << joined(view.events);
    }
    return ::testing::AssertionSuccess();
  }

  ManualGuiThread gui;  // outlives the presenter's worker, which hands it tasks
  FakeView view;
  RegexObject regex;
  WindowPresenter presenter;
};

TEST(WindowPresenter, ThreeSongsShowEachSliceThenTheCount) {
  LoopbackServer server(
      {httpAnswer(200, playlistXml({
                           songXml(utf8ToGbk("周杰伦"), utf8ToGbk("晴天"), "http://m/1.mp3"),
                           songXml("Eason", utf8ToGbk("十年"), "http://m/2.mp3?a=1&b=2"),
                           songXml("", "", "http://m/3.mp3"),
                       }))});
  Fixture f(server);
  f.view.rows = kOldRows;
  f.view.numberBox = " 513602947 ";
  f.presenter.onFetchClicked();
  // The user empties the box during the fetch: the closing status shows it
  // as it is at the end, the request the number as it was at the click.
  f.view.numberBox = "513";
  ASSERT_TRUE(f.gui.runUntil([&] { return !f.presenter.fetching(); })) << joined(f.view.events);

  const Lines expected = {
      "status: 获取中..",
      "delete all",
      "append 3",
      "status:  －   地址:http://m/3.mp3",  // the slice's last song
      "status: QQ:513获取完成!!空间音乐总数:3",
  };
  EXPECT_EQ(f.view.events, expected) << joined(f.view.events);
  const std::vector<SongRow> rows = {{utf8ToGbk("晴天-周杰伦"), "http://m/1.mp3"},
                                     {utf8ToGbk("十年-Eason"), "http://m/2.mp3?a=1&b=2"},
                                     {"-", "http://m/3.mp3"}};
  EXPECT_EQ(f.view.rows, rows);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].starts_with("GET " + kTarget + "513602947 HTTP/1.0\r\n"));
}

TEST(WindowPresenter, EndingsKeepOrReplaceTheRows) {
  struct Case {
    const char* name;
    ScriptedAnswer answer;
    std::string closing;  // after "QQ:42"
    bool rowsKept;
  };
  const Case cases[] = {
      {"empty page", httpAnswer(200, ""), "获取完成!!空间音乐总数:0", true},
      {"page without songs", httpAnswer(200, "<playlist></playlist>"), "获取完成!!空间音乐总数:0",
       false},
      {"error status", httpAnswer(404, "<html>gone</html>"), "获取失败!!HTTP 404", true},
      {"broken answer",
       {"HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n<playlist>"},
       "获取失败!!传输中断",
       true},
  };
  for (const Case& c : cases) {
    LoopbackServer server({c.answer});
    Fixture f(server);
    f.view.rows = kOldRows;
    f.view.numberBox = "42";
    ASSERT_TRUE(f.fetch()) << "case: " << c.name;
    Lines expected = {"status: 获取中.."};
    if (!c.rowsKept) expected.push_back("delete all");
    expected.push_back("status: QQ:42" + c.closing);
    EXPECT_EQ(f.view.events, expected) << "case: " << c.name << "\n" << joined(f.view.events);
    EXPECT_EQ(f.view.rows, c.rowsKept ? kOldRows : std::vector<SongRow>{}) << "case: " << c.name;
  }
}

// A long playlist, and a clock that moves a millisecond at every reading, so
// that the fill takes many slices of a known size.
constexpr int kSongs = 3000;
struct LongFill {
  static PresenterSettings stepped() {
    PresenterSettings settings;
    settings.clock = steppingClock();
    return settings;
  }
  LoopbackServer server{{httpAnswer(200, numberedSongs(kSongs))}};
  Fixture f{server, stepped()};
};

TEST(WindowPresenter, LongListIsAppliedInBoundedSlices) {
  LongFill fill;
  Fixture& f = fill.f;

  // Each task the GUI thread runs applies at most one slice, so that the
  // event loop turns between slices.
  f.presenter.onFetchClicked();
  std::size_t seen = 0;
  while (f.presenter.fetching()) {
    ASSERT_TRUE(f.gui.runOne()) << joined(f.view.events);
    int appends = 0;
    for (; seen < f.view.events.size(); ++seen)
      appends += f.view.events[seen].starts_with("append ");
    ASSERT_LE(appends, 1);
  }

  // With a clock reading per 32 rows and a millisecond a reading, a slice of
  // 8 ms holds at most 8 x 32 rows; each is followed by its last song.
  int slices = 0;
  std::size_t applied = 0;
  for (std::size_t i = 0; i < f.view.events.size(); ++i) {
    const std::string& e = f.view.events[i];
    if (!e.starts_with("append ")) continue;
    ++slices;
    const std::size_t rows = std::stoul(e.substr(7));
    EXPECT_GT(rows, 0u);
    EXPECT_LE(rows, 256u) << "slice " << slices;
    applied += rows;
    const std::string last = std::to_string(applied - 1);
    ASSERT_LT(i + 1, f.view.events.size());
    EXPECT_EQ(f.view.events[i + 1],
              "status: title" + last + " － singer" + last + "  地址:http://m/" + last + ".mp3")
        << "slice " << slices;
  }
  EXPECT_GE(slices, kSongs / 256);
  ASSERT_EQ(f.view.rows.size(), std::size_t{kSongs});
  for (int i = 0; i < kSongs; ++i)
    ASSERT_EQ(f.view.rows[static_cast<std::size_t>(i)], numberedRow(i)) << "row " << i;
  EXPECT_EQ(f.view.status,
            utf8ToGbk("QQ:513602947获取完成!!空间音乐总数:") + std::to_string(kSongs));
}

// The view's own time counts in a slice. A slice counted only its taking of
// rows, so a view slow by the row got thousands at a time (26 ms of its work
// in an 8 ms slice); and a view slow by the call, once measured by the row,
// got ever fewer, until the fill crawled 32 rows a slice.
TEST(WindowPresenter, SlicesMakeRoomForTheViewsOwnTime) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  constexpr int kManySongs = 20000;
  struct Case {
    const char* name;
    microseconds perRow;   // the view's time for each row it adds
    microseconds perCall;  // and for each call
  };
  const Case cases[] = {
      {"slow by the row", microseconds(20), microseconds(0)},
      {"slower by the call than a slice", microseconds(0), milliseconds(20)},
  };
  LoopbackServer server{
      {httpAnswer(200, numberedSongs(kManySongs)), httpAnswer(200, numberedSongs(kManySongs))}};
  for (const Case& c : cases) {
    auto now = std::make_shared<std::chrono::steady_clock::duration>();
    PresenterSettings settings;
    settings.clock = [now] {  // 10 us a reading: taking rows costs little
      const auto reading = std::chrono::steady_clock::time_point(*now);
      *now += microseconds(10);
      return reading;
    };
    Fixture f{server, settings};
    f.view.whileAppending = [now, c](std::size_t rows) {
      *now += c.perCall + c.perRow * static_cast<int>(rows);
    };

    ASSERT_TRUE(f.fetch()) << c.name;
    std::vector<std::size_t> slices;
    for (const std::string& e : f.view.events)
      if (e.starts_with("append ")) slices.push_back(std::stoul(e.substr(7)));
    ASSERT_EQ(f.view.rows.size(), std::size_t{kManySongs}) << c.name;
    EXPECT_EQ(f.view.rows.back(), numberedRow(kManySongs - 1)) << c.name;
    // The first slice guesses the view's pace; from the second on, the
    // view's share by the row fits in the slice ...
    for (std::size_t i = 1; i < slices.size(); ++i)
      EXPECT_LE(c.perRow * static_cast<int>(slices[i]), settings.sliceLength)
          << c.name << ", slice " << i;
    // ... and however dear each call, a slice takes a batch or more (a batch
    // may be split between two).
    EXPECT_LE(slices.size(), 2 * (kManySongs / kSongBatchSize + 1)) << c.name;
  }
}

// Emptying the list early in a long fill, then copying one of the last rows,
// once put another song on the clipboard than the row showed.
TEST(WindowPresenter, ClearDuringAFillThenCopyALaterRowCopiesThatRow) {
  LongFill fill;
  Fixture& f = fill.f;

  f.presenter.onFetchClicked();
  ASSERT_TRUE(f.gui.runUntil([&] { return !f.view.rows.empty(); }));
  const std::size_t beforeClear = f.view.rows.size();
  f.view.menuChoice = ListMenuChoice::kClearAll;
  f.presenter.onListRightClick();
  EXPECT_TRUE(f.view.rows.empty());
  ASSERT_TRUE(f.presenter.fetching()) << "the fill ended before the clear";
  ASSERT_TRUE(f.gui.runUntil([&] { return !f.presenter.fetching(); }));

  // The songs after the clear landed in the emptied list, each row whole.
  ASSERT_EQ(f.view.rows.size(), kSongs - beforeClear);
  EXPECT_GT(f.view.rows.size(), beforeClear);
  for (std::size_t row = 0; row < f.view.rows.size(); ++row) {
    ASSERT_EQ(f.view.rows[row], numberedRow(static_cast<int>(beforeClear + row))) << "row " << row;
  }
  EXPECT_EQ(f.view.status,
            utf8ToGbk("QQ:513602947获取完成!!空间音乐总数:") + std::to_string(kSongs));

  for (const auto& [choice, column] : {std::pair{ListMenuChoice::kCopyTitleSinger, 0},
                                       std::pair{ListMenuChoice::kCopyAddress, 1}}) {
    f.view.selected = f.view.rowCount() - 2;
    f.view.menuChoice = choice;
    f.presenter.onListRightClick();
    EXPECT_EQ(f.view.clipboard, numberedRow(kSongs - 2)[static_cast<std::size_t>(column)]);
    EXPECT_EQ(f.view.events.back(), "message 信息：: 复制成功!!");
  }
}

TEST(WindowPresenter, ListMenuCommands) {
  struct Case {
    const char* name;
    std::vector<SongRow> rows;
    int selected;
    bool clipboardRefuses;
    ListMenuChoice choice;
    Lines events;    // from the right click on
    Text clipboard;  // afterwards
    std::size_t rowsAfter;
  };
  const Text kept = "what the user had copied";
  const Case cases[] = {
      {"copy title and singer",
       kOldRows,
       1,
       false,
       ListMenuChoice::kCopyTitleSinger,
       {"menu enabled", "message 信息：: 复制成功!!"},
       "old-two",
       2},
      {"copy address",
       kOldRows,
       0,
       false,
       ListMenuChoice::kCopyAddress,
       {"menu enabled", "message 信息：: 复制成功!!"},
       "http://old/1",
       2},
      {"no row selected: clipboard kept, no box",
       kOldRows,
       -1,
       false,
       ListMenuChoice::kCopyAddress,
       {"menu enabled"},
       kept,
       2},
      {"clipboard refuses: no box",
       kOldRows,
       0,
       true,
       ListMenuChoice::kCopyTitleSinger,
       {"menu enabled"},
       kept,
       2},
      {"clear all",
       kOldRows,
       0,
       false,
       ListMenuChoice::kClearAll,
       {"menu enabled", "delete all"},
       kept,
       0},
      {"menu closed without a choice",
       kOldRows,
       0,
       false,
       ListMenuChoice::kNone,
       {"menu enabled"},
       kept,
       2},
      {"empty list: greyed, a greyed item runs nothing",
       {},
       -1,
       false,
       ListMenuChoice::kClearAll,
       {"menu greyed"},
       kept,
       0},
  };
  for (const Case& c : cases) {
    LoopbackServer server({});
    Fixture f(server);
    f.view.rows = c.rows;
    f.view.selected = c.selected;
    f.view.clipboardRefuses = c.clipboardRefuses;
    f.view.menuChoice = c.choice;
    f.presenter.onListRightClick();
    EXPECT_EQ(f.view.events, c.events) << "case: " << c.name << "\n" << joined(f.view.events);
    EXPECT_EQ(f.view.clipboard, c.clipboard) << "case: " << c.name;
    EXPECT_EQ(f.view.rows.size(), c.rowsAfter) << "case: " << c.name;
    EXPECT_EQ(f.view.status, Text()) << "case: " << c.name << ": the status changed";
  }
}

TEST(WindowPresenter, OpenAddressHandsOnlyWebAddressesToTheSystem) {
  struct Case {
    const char* name;
    int selected;
    bool systemOpens;
    Lines events;  // from the right click on
  };
  const std::string refused = "message 信息：: " + gbkToUtf8(addressRefusedMessage()).str();
  const Case cases[] = {
      {"http address opened", 0, true, {"menu enabled", "open http://m/1.mp3"}},
      {"nothing to open it with", 0, false,
       {"menu enabled", "open http://m/1.mp3", "message 信息：: " + gbkToUtf8(addressNotOpenedMessage()).str()}},
      {"javascript refused in a box", 1, true, {"menu enabled", refused}},
      {"empty address refused in a box", 2, true, {"menu enabled", refused}},
      {"no row selected", -1, true, {"menu enabled"}},
  };
  for (const Case& c : cases) {
    LoopbackServer server({});
    Fixture f(server);
    f.view.rows = {{"one", "http://m/1.mp3"}, {"two", "javascript:alert(1)"}, {"three", ""}};
    f.view.selected = c.selected;
    f.view.systemOpens = c.systemOpens;
    f.view.menuChoice = ListMenuChoice::kOpenAddress;
    f.presenter.onListRightClick();
    EXPECT_EQ(f.view.events, c.events) << "case: " << c.name << "\n" << joined(f.view.events);
  }
}

class ListExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.created()) << utf8FromPath(scratch_.path());
    f_.view.rows = {{utf8ToGbk("晴天-周杰伦"), "http://m/1.mp3"}, {"a, \"b\"-c", "http://m/2.mp3"}};
    f_.view.menuChoice = ListMenuChoice::kExportList;
  }
  Lines exportTo(std::optional<ExportTarget> target) {
    f_.view.saveAs = std::move(target);
    f_.presenter.onListRightClick();
    return f_.view.events;
  }

  LoopbackServer server_{{}};
  Fixture f_{server_};
  ScratchFolder scratch_{"lirvane-presenter-export-"};
};

TEST_F(ListExport, WritesTheWholeListInTheFormatChosen) {
  struct Case {
    const char* fileName;
    ExportFormat picked;  // the type chosen in the dialog
    ExportFormat written;
  };
  const Case cases[] = {
      {"songs.csv", ExportFormat::kCsv, ExportFormat::kCsv},
      {"songs.m3u8", ExportFormat::kM3u8, ExportFormat::kM3u8},
      {"songs.txt", ExportFormat::kTsv, ExportFormat::kTsv},
      {"songs.m3u8", ExportFormat::kCsv, ExportFormat::kM3u8},  // the name decides
      {"songs", ExportFormat::kTsv, ExportFormat::kTsv},        // no known extension: the type does
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = scratch_.path() / c.fileName;
    f_.view.events.clear();
    EXPECT_EQ(exportTo(ExportTarget{file, c.picked}),
              (Lines{"menu enabled", "save dialog", "message 信息：: 导出成功!!歌曲数量:2"}))
        << "file: " << c.fileName;
    EXPECT_EQ(readAll(file), formatList(f_.view.rows, c.written)) << "file: " << c.fileName;
  }
}

TEST_F(ListExport, CountsOnlyTheSongsThePlaylistHolds) {
  f_.view.rows.push_back({"tag-line", "#EXTINF:-1,forged"});
  f_.view.rows.push_back({"blank-address", ""});
  const std::filesystem::path file = scratch_.path() / "songs.m3u8";
  EXPECT_EQ(exportTo(ExportTarget{file, ExportFormat::kM3u8}),
            (Lines{"menu enabled", "save dialog", "message 信息：: 导出成功!!歌曲数量:2"}));
  f_.view.events.clear();
  EXPECT_EQ(exportTo(ExportTarget{scratch_.path() / "songs.csv", ExportFormat::kCsv}),
            (Lines{"menu enabled", "save dialog", "message 信息：: 导出成功!!歌曲数量:4"}));
}

TEST_F(ListExport, CancelledDialogWritesNothing) {
  EXPECT_EQ(exportTo(std::nullopt), (Lines{"menu enabled", "save dialog"}));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
}

TEST_F(ListExport, FailureShowsTheReasonAndLeavesNoFile) {
  // A file where the folder should be fails for every user, root included.
  const std::filesystem::path notAFolder = scratch_.path() / "not-a-folder";
  writeAll(notAFolder, "x");
  const Lines events = exportTo(ExportTarget{notAFolder / "songs.csv", ExportFormat::kCsv});
  ASSERT_EQ(events.size(), 3u) << joined(events);
  EXPECT_TRUE(events[2].starts_with("message 信息：: 导出失败!!")) << events[2];
  EXPECT_GT(events[2].size(), std::string("message 信息：: 导出失败!!").size()) << "no reason given";
  EXPECT_EQ(readAll(notAFolder), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.path()), {}), 1);
}

TEST_F(ListExport, EmptyListAsksForNoFile) {
  f_.view.rows.clear();
  EXPECT_EQ(exportTo(ExportTarget{scratch_.path() / "songs.csv", ExportFormat::kCsv}), (Lines{"menu greyed"}));
  f_.presenter.onExportList();  // reached without the menu, it saves nothing either
  EXPECT_EQ(f_.view.events, (Lines{"menu greyed"}));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
}

TEST(WindowPresenter, NumberBoxEmptiesOnFocus) {
  LoopbackServer server({});
  Fixture f(server);
  f.presenter.onNumberBoxFocus();
  EXPECT_EQ(f.view.numberBox, "");
}

TEST(WindowPresenter, OneFetchAtATime) {
  // The body arrives in pieces, so the fetch still runs at the second click.
  ScriptedAnswer slow = httpAnswer(200, numberedSongs(3));
  slow.pieces = 4;
  slow.pause = 50ms;
  LoopbackServer server({slow, httpAnswer(200, "")});
  Fixture f(server);
  f.presenter.onFetchClicked();
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  f.presenter.onFetchClicked();
  ASSERT_TRUE(f.gui.runUntil([&] { return !f.presenter.fetching(); }));
  EXPECT_EQ(server.requests().size(), 1u);
  const Lines statuses = f.view.statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "获取中.."), 1) << joined(statuses);
  EXPECT_EQ(f.view.rows.size(), 3u);

  // Once the closing status is shown, the next click fetches again.
  ASSERT_TRUE(f.fetch());
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(f.view.status, utf8ToGbk("QQ:513602947获取完成!!空间音乐总数:0"));
}

TEST(WindowPresenter, ShutDownDuringAHungFetchIsPromptAndSilent) {
  ScriptedAnswer hang{"HTTP/1.0 200 OK\r\n", ScriptedAnswer::Then::kHang};
  LoopbackServer server({hang});
  PresenterSettings settings;
  Fixture f(server, settings);
  f.presenter.onFetchClicked();
  ASSERT_TRUE(server.waitForRequests(1, 5s));

  const auto started = std::chrono::steady_clock::now();
  f.presenter.shutDown();
  // Far inside the stall time-out: the shut-down cancelled the transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kStallTimeout / 2);
  EXPECT_FALSE(f.presenter.fetching());

  // Nothing reaches the window any more, whatever is still queued or clicked.
  const Lines before = f.view.events;
  while (f.gui.runOne(0ms)) {
  }
  f.presenter.onFetchClicked();
  f.view.menuChoice = ListMenuChoice::kClearAll;
  f.presenter.onListRightClick();
  EXPECT_EQ(f.view.events, before) << joined(f.view.events);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(WindowPresenter, EveryHandlerAfterShutDownLeavesTheWindowAlone) {
  LoopbackServer server({httpAnswer(200, numberedSongs(1))});
  ScratchFolder folder("lirvane-shut-down-");
  Fixture f(server);
  f.view.rows = kOldRows;
  f.view.selected = 0;
  f.view.saveAs = ExportTarget{folder.path() / "list.csv", ExportFormat::kCsv};
  f.presenter.shutDown();
  const Lines before = f.view.events;
  struct Case {
    const char* name;
    std::function<void(WindowPresenter&)> handler;
  };
  const Case cases[] = {
      {"fetch", [](WindowPresenter& p) { p.onFetchClicked(); }},
      {"right click", [](WindowPresenter& p) { p.onListRightClick(); }},
      {"copy title and singer", [](WindowPresenter& p) { p.onCopyTitleSinger(); }},
      {"copy address", [](WindowPresenter& p) { p.onCopyAddress(); }},
      {"clear all", [](WindowPresenter& p) { p.onClearAll(); }},
      {"open address", [](WindowPresenter& p) { p.onOpenAddress(); }},
      {"export", [](WindowPresenter& p) { p.onExportList(); }},
      {"number box focus", [](WindowPresenter& p) { p.onNumberBoxFocus(); }},
  };
  for (const Case& c : cases) {
    f.view.menuChoice = ListMenuChoice::kClearAll;
    c.handler(f.presenter);
    EXPECT_EQ(f.view.events, before) << "case: " << c.name << "\n" << joined(f.view.events);
    EXPECT_EQ(f.view.rows, kOldRows) << "case: " << c.name;
    EXPECT_EQ(f.view.numberBox, "513602947") << "case: " << c.name;
    EXPECT_EQ(f.view.clipboard, "what the user had copied") << "case: " << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "list.csv"));
  EXPECT_TRUE(server.requests().empty());
}

TEST(WindowPresenter, AWorkerThatCannotStartEndsTheFetchAndTheNextClickWorks) {
  LoopbackServer server({httpAnswer(200, numberedSongs(2))});
  auto refuse = std::make_shared<bool>(true);
  PresenterSettings settings;
  settings.startThread = [refuse](std::function<void()> body) {
    if (*refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  Fixture f(server, settings);
  f.view.rows = kOldRows;

  f.presenter.onFetchClicked();
  EXPECT_FALSE(f.presenter.fetching());
  EXPECT_EQ(f.view.statuses(), (Lines{"获取中..", "QQ:513602947获取失败!!无法启动"}));
  EXPECT_EQ(f.view.rows, kOldRows);

  *refuse = false;
  ASSERT_TRUE(f.fetch());
  EXPECT_EQ(f.view.status, utf8ToGbk("QQ:513602947获取完成!!空间音乐总数:2"));
}

TEST(WindowPresenter, TasksLeftQueuedAfterThePresenterIsGoneDoNothing) {
  LoopbackServer server({httpAnswer(200, numberedSongs(3))});
  ManualGuiThread gui;
  FakeView view;
  RegexObject regex;
  {
    PresenterSettings settings = Fixture::withServer(server, {});
    WindowPresenter presenter(view, regex, gui.runner(), settings);
    presenter.onFetchClicked();
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    // Wait for the worker's hand-over without running it.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (gui.queued() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    ASSERT_GT(gui.queued(), 0u);
  }
  const Lines before = view.events;
  while (gui.runOne(0ms)) {
  }
  EXPECT_EQ(view.events, before);
}

}  // namespace
