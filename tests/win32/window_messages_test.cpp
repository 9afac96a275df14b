// The Win32 program driven only through the window messages a user's actions
// produce, against a loopback server standing in for the service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/song.h"
#include "presenter/status_texts.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "win32/control_ids.h"
#include "win32/wide_text.h"
#include "win32/window_driver.h"

namespace {

using namespace std::chrono_literals;
using namespace win32_ids;

// Beside this test program.
std::wstring programPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"window_under_test.exe";
}

std::wstring serviceArgument(const LoopbackServer& server) {
  return L"--service " + std::wstring(toWide(server.url("/playlist?uin=")));
}

Song song(int n) {
  const std::string number = std::to_string(n);
  return {"\xB8\xE8\xCA\xD6" + number, "\xB8\xE8" + number, "http://music.example/" + number + ".mp3"};
}

// The service's page for songs 0..count-1 (GBK).
std::string playlistOf(int count) {
  std::vector<std::string> songs;
  for (int n = 0; n < count; ++n) {
    const Song s = song(n);
    songs.push_back(songXml(s.singer, s.title, s.address));
  }
  return playlistXml(songs);
}

std::wstring rowText(int n, int column) {
  return toWide(songRow(song(n))[static_cast<std::size_t>(column)]);
}

std::wstring closing(const std::string& box, const FetchOutcome& outcome) {
  return toWide(closingStatus(box, outcome));
}

class WindowMessages : public ::testing::Test {
 protected:
  // Tab from the list (focused at start) to the number box empties it.
  static void emptyNumberBox(WindowDriver& window) {
    window.pressKey(window.control(kSongList), VK_TAB);
    ASSERT_TRUE(waitUntil([&] { return window.numberBoxText().empty(); }, 5s));
  }
  static void fetch(WindowDriver& window, const std::wstring& account) {
    emptyNumberBox(window);
    window.type(window.control(kNumberBox), account);
    ASSERT_TRUE(waitUntil([&] { return window.numberBoxText() == account; }, 5s));
    window.click(kFetchButton);
  }
};

TEST_F(WindowMessages, ThreeSongsFillTheListWithTheirStatuses) {
  ScriptedAnswer answer = httpAnswer(200, playlistOf(3));
  answer.pieces = 2;
  answer.pause = 500ms;  // long enough to see the fetching status
  LoopbackServer server({answer});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  EXPECT_EQ(window.statusText(0), L"状态：");
  EXPECT_EQ(window.statusText(1), L"歌曲数量：");
  EXPECT_EQ(window.statusText(2), L"作者：Mernalt");
  EXPECT_EQ(window.numberBoxText(), L"513602947");

  fetch(window, L"42");
  EXPECT_TRUE(waitUntil([&] { return window.statusText(0) == toWide(fetchingStatus()); }, 5s));
  const std::wstring done = closing("42", FetchOutcome::done(3));
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == done; }, 10s)) << window.statusText(0).size();
  ASSERT_EQ(window.rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(window.cellText(row, 0), rowText(row, 0)) << "row " << row;
    EXPECT_EQ(window.cellText(row, 1), rowText(row, 1)) << "row " << row;
  }
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].rfind("GET /playlist?uin=42 HTTP/1.0\r\n", 0), 0u);
  EXPECT_EQ(window.statusText(1), L"歌曲数量：");
}

TEST_F(WindowMessages, FailureKeepsTheListAndSaysWhy) {
  LoopbackServer server({httpAnswer(200, playlistOf(2)), httpAnswer(404, "gone")});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  fetch(window, L"7");
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == closing("7", FetchOutcome::done(2)); }, 10s));

  window.click(kFetchButton);
  const FetchOutcome notFound{FetchOutcome::Kind::kFailed, 0, FetchFailure::kHttpStatus, 404};
  EXPECT_TRUE(waitUntil([&] { return window.statusText(0) == closing("7", notFound); }, 10s));
  ASSERT_EQ(window.rowCount(), 2);
  EXPECT_EQ(window.cellText(1, 1), rowText(1, 1));
}

TEST_F(WindowMessages, ClearDuringALongFillThenCopyALaterRow) {
  constexpr int kSongs = 60000;
  LoopbackServer server({httpAnswer(200, playlistOf(kSongs))});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  fetch(window, L"1");
  ASSERT_TRUE(waitUntil([&] { return window.rowCount() > 0; }, 20s));
  window.menuCommand(kClearAll);
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == closing("1", FetchOutcome::done(kSongs)); }, 30s));

  // The songs after the clear fill the emptied list, each row whole.
  const int rows = window.rowCount();
  ASSERT_GT(rows, 0);
  ASSERT_LT(rows, kSongs) << "the clear came after the fill";
  const int firstSong = kSongs - rows;
  EXPECT_EQ(window.cellText(0, 0), rowText(firstSong, 0));
  EXPECT_EQ(window.cellText(0, 1), rowText(firstSong, 1));

  const int row = rows - 2;
  window.selectRow(row);
  window.menuCommand(kCopyAddress);
  const auto box = window.takeMessageBox(5s);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->first, toWide(copiedMessage()));
  EXPECT_EQ(box->second, toWide(copiedMessageTitle()));
  EXPECT_EQ(WindowDriver::clipboardText(), rowText(firstSong + row, 1));

  window.menuCommand(kCopyTitleSinger);
  ASSERT_TRUE(window.takeMessageBox(5s).has_value());
  EXPECT_EQ(WindowDriver::clipboardText(), rowText(firstSong + row, 0));
}

TEST_F(WindowMessages, NumberBoxFiltersTypingAndKeepsEditingKeys) {
  LoopbackServer server({httpAnswer(200, "")});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  emptyNumberBox(window);
  const HWND box = window.control(kNumberBox);
  window.type(box, L"12a-3 4号");
  ASSERT_TRUE(waitUntil([&] { return window.numberBoxText() == L"12-34"; }, 5s)) << window.numberBoxText().size();

  SendMessageW(box, EM_SETSEL, 0, 0);
  window.pressKey(box, VK_DELETE);
  EXPECT_TRUE(waitUntil([&] { return window.numberBoxText() == L"2-34"; }, 5s));
  SendMessageW(box, EM_SETSEL, 4, 4);
  window.type(box, L"\b");
  EXPECT_TRUE(waitUntil([&] { return window.numberBoxText() == L"2-3"; }, 5s));
  // Enter neither presses the button nor moves on.
  window.pressKey(box, VK_RETURN);
  window.type(box, L"5");
  EXPECT_TRUE(waitUntil([&] { return window.numberBoxText() == L"2-35"; }, 5s));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(WindowMessages, TabCyclesFromTheListAndEnterPressesNothing) {
  LoopbackServer server({httpAnswer(200, "")});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  ASSERT_TRUE(waitUntil([&] { return window.focused() == window.control(kSongList); }, 5s));
  for (int next : {kNumberBox, kFetchButton, kSongList, kNumberBox, kFetchButton}) {
    window.pressKey(window.focused(), VK_TAB);
    EXPECT_TRUE(waitUntil([&] { return window.focused() == window.control(next); }, 5s)) << "to " << next;
  }
  window.pressKey(window.control(kFetchButton), VK_RETURN);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(window.focused(), window.control(kFetchButton));
}

TEST_F(WindowMessages, OneFetchAtATimeThenEscEndsTheProgramDuringAHungFetch) {
  LoopbackServer server({{httpAnswer(200, "").bytes.substr(0, 20), ScriptedAnswer::Then::kHang}});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  fetch(window, L"9");
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  window.click(kFetchButton);
  window.click(kFetchButton);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(window.statusText(0), toWide(fetchingStatus()));

  window.pressKey(window.control(kSongList), VK_ESCAPE);
  const std::optional<DWORD> exitCode = window.exitCodeWithin(1s);
  ASSERT_TRUE(exitCode.has_value()) << "still running a second after Esc";
  EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
