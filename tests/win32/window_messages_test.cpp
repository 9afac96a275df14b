// The Win32 program driven only through the window messages a user's actions
// produce, against a loopback server standing in for the service.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "common/utf8_path.h"
#include "export/list_export.h"
#include "playlist/http_get.h"
#include "playlist/song.h"
#include "presenter/download_form.h"
#include "presenter/status_texts.h"
#include "presenter/window_form.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "win32/control_ids.h"
#include "win32/wide_text.h"
#include "win32/window_driver.h"

// Failures show a menu line as "----", "+item" or "~greyed item".
void PrintTo(const WindowDriver::MenuLine& line, std::ostream* out) {
  *out << (line.separator ? "----" : (line.enabled ? "+" : "~") + utf8FromPath(line.text));
}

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

// The list menu's lines as the windows' descriptions list them, while no
// download runs: the five items, then below a second separator the download
// group. What the popup must show.
std::vector<WindowDriver::MenuLine> describedMenu(bool enabled) {
  std::vector<WindowDriver::MenuLine> lines;
  std::vector<ListMenuEntry> entries = mainWindowForm().listMenu;
  entries.push_back(ListMenuEntry{});
  entries.insert(entries.end(), downloadForm().idleMenu.begin(), downloadForm().idleMenu.end());
  for (const ListMenuEntry& entry : entries) {
    lines.push_back(entry.isSeparator()
                        ? WindowDriver::MenuLine{true, false, L""}
                        : WindowDriver::MenuLine{false, enabled, toWide(entry.text)});
  }
  return lines;
}

void setClipboardText(const std::wstring& text) {
  ASSERT_TRUE(waitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 2s));
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(memory), text.c_str(), bytes);
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

bool underWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The default value of a key; nullopt when the key or the value is missing.
std::optional<std::wstring> defaultValue(HKEY root, const std::wstring& key) {
  DWORD bytes = 0;
  if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(bytes / sizeof(wchar_t) - 1);  // without the terminating null
  return value;
}

void setDefaultValue(HKEY root, const std::wstring& key, const std::wstring& value) {
  RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Makes `command` what opens the schemes' addresses, and puts the previous
// handlers back afterwards: only ever in a Wine prefix, never on a user's
// Windows. Windows and later Wines read the user's classes first, Wine 8
// only the machine's, so both are set; `active` checks the merged view that
// ShellExecute reads.
class UrlHandlers {
 public:
  UrlHandlers(std::initializer_list<std::wstring> schemes, const std::wstring& command) : command_(command) {
    for (const std::wstring& scheme : schemes) {
      for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY existing = nullptr;
        const bool existed = RegOpenKeyExW(root, (L"Software\\Classes\\" + scheme).c_str(), 0, KEY_READ,
                                           &existing) == ERROR_SUCCESS;
        if (existed) RegCloseKey(existing);
        const std::wstring key = commandKey(L"Software\\Classes\\", scheme);
        saved_.push_back({root, scheme, existed, defaultValue(root, key)});
        setDefaultValue(root, key, command);
      }
      schemes_.push_back(scheme);
    }
  }
  ~UrlHandlers() {
    for (const Saved& saved : saved_) {
      const std::wstring key = commandKey(L"Software\\Classes\\", saved.scheme);
      if (!saved.schemeExisted) {
        RegDeleteTreeW(saved.root, (L"Software\\Classes\\" + saved.scheme).c_str());
      } else if (saved.command) {
        setDefaultValue(saved.root, key, *saved.command);
      } else {
        RegDeleteKeyValueW(saved.root, key.c_str(), nullptr);
      }
    }
  }
  UrlHandlers(const UrlHandlers&) = delete;
  UrlHandlers& operator=(const UrlHandlers&) = delete;

  bool active() const {
    for (const std::wstring& scheme : schemes_) {
      if (defaultValue(HKEY_CLASSES_ROOT, commandKey(L"", scheme)) != command_) return false;
    }
    return true;
  }

 private:
  struct Saved {
    HKEY root;
    std::wstring scheme;
    bool schemeExisted;
    std::optional<std::wstring> command;
  };
  static std::wstring commandKey(const std::wstring& classes, const std::wstring& scheme) {
    return classes + scheme + L"\\shell\\open\\command";
  }

  std::wstring command_;
  std::vector<std::wstring> schemes_;
  std::vector<Saved> saved_;
};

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
  // The long list comes after a pause, so that the menu is up (its items
  // enabled for the rows of the first fetch) when the fill starts. The fill
  // goes on inside the menu's own loop, a slice every 10 ms; slices of 1 ms
  // (instead of 8) spread it over enough of them for the Enter that follows
  // the first rows to land before the last.
  ScriptedAnswer slow = httpAnswer(200, playlistOf(kSongs));
  slow.pieces = 2;
  slow.pause = 2s;
  LoopbackServer server({httpAnswer(200, playlistOf(2)), slow});
  WindowDriver window(programPath(), serviceArgument(server) + L" --slice-ms 1");
  ASSERT_TRUE(window.started());
  fetch(window, L"1");
  ASSERT_TRUE(
      waitUntil([&] { return window.statusText(0) == closing("1", FetchOutcome::done(2)); }, 10s));

  window.click(kFetchButton);
  const std::wstring fetching = toWide(fetchingStatus());
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == fetching; }, 5s));
  const HWND menu = window.openListMenu(0, 10s);
  ASSERT_NE(menu, nullptr);
  const std::vector<WindowDriver::MenuLine> lines = window.menuLines(menu);
  ASSERT_EQ(lines.size(), describedMenu(true).size());
  ASSERT_EQ(lines[2].text, L"全部清空");
  window.highlightMenuLine(menu, 2);
  ASSERT_EQ(window.statusText(0), fetching) << "the fill began before the menu was up";
  // Enter as soon as the first rows show: the first slice empties the list
  // and adds far more than two.
  ASSERT_TRUE(waitUntil([&] { return window.rowCount() != 2; }, 20s)) << "no rows came";
  ASSERT_TRUE(window.pickHighlightedLine(menu));
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == closing("1", FetchOutcome::done(kSongs)); }, 30s));

  // The songs after the clear fill the emptied list, each row whole.
  const int rows = window.rowCount();
  ASSERT_GT(rows, 0);
  ASSERT_LT(rows, kSongs) << "the clear came after the fill";
  const int firstSong = kSongs - rows;
  EXPECT_EQ(window.cellText(0, 0), rowText(firstSong, 0));
  EXPECT_EQ(window.cellText(0, 1), rowText(firstSong, 1));

  // The right click selects the row it lands on.
  const int row = rows - 2;
  ASSERT_TRUE(window.chooseFromListMenu(row, L"复制歌曲地址"));
  const auto box = window.takeMessageBox(5s);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->first, toWide(copiedMessage()));
  EXPECT_EQ(box->second, toWide(messageBoxTitle()));
  EXPECT_EQ(WindowDriver::clipboardText(), rowText(firstSong + row, 1));

  ASSERT_TRUE(window.chooseFromListMenu(row, L"复制歌曲名/歌手"));
  ASSERT_TRUE(window.takeMessageBox(5s).has_value());
  EXPECT_EQ(WindowDriver::clipboardText(), rowText(firstSong + row, 0));
}

TEST_F(WindowMessages, ListMenuShowsTheDescribedItemsGreyedWhileTheListIsEmpty) {
  LoopbackServer server({httpAnswer(200, playlistOf(2))});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  const HWND empty = window.openListMenu(-1, 10s);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(window.menuLines(empty), describedMenu(false));
  ASSERT_TRUE(window.closeMenu(empty));

  fetch(window, L"4");
  ASSERT_TRUE(
      waitUntil([&] { return window.statusText(0) == closing("4", FetchOutcome::done(2)); }, 10s));
  const HWND filled = window.openListMenu(1, 10s);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(window.menuLines(filled), describedMenu(true));
  ASSERT_TRUE(window.closeMenu(filled));
  EXPECT_EQ(window.rowCount(), 2);
  EXPECT_FALSE(window.takeMessageBox(300ms).has_value());
}

// Each item picked in the real popup, by the text it shows: what follows
// tells the five commands apart, so an item mapped to another's command fails.
TEST_F(WindowMessages, EachListMenuItemRunsItsOwnCommand) {
  const std::wstring script = L"javascript:alert(1)";  // refused, so nothing is started
  LoopbackServer server({httpAnswer(200, playlistXml({songXml("s", "t", "javascript:alert(1)")}))});
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  fetch(window, L"6");
  ASSERT_TRUE(
      waitUntil([&] { return window.statusText(0) == closing("6", FetchOutcome::done(1)); }, 10s));

  const std::wstring before = L"what the user had copied";
  const std::wstring copied = toWide(copiedMessage());
  struct Case {
    const wchar_t* item;
    bool saveDialog;                  // the save dialog opens (and is cancelled)
    std::optional<std::wstring> box;  // the message that follows
    std::wstring clipboard;           // afterwards
    int rows;                         // afterwards
  };
  const Case cases[] = {
      {L"复制歌曲名/歌手", false, copied, L"t-s", 1},
      {L"复制歌曲地址", false, copied, script, 1},
      {L"打开歌曲地址", false, toWide(addressRefusedMessage()), before, 1},
      {L"导出列表...", true, std::nullopt, before, 1},
      {L"全部清空", false, std::nullopt, before, 0},  // last: it leaves nothing to pick from
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromPath(c.item));
    setClipboardText(before);
    ASSERT_TRUE(window.chooseFromListMenu(0, c.item));
    const HWND dialog =
        window.fileDialog(toWide(mainWindowForm().exportDialog.title), c.saveDialog ? 10s : 300ms);
    EXPECT_EQ(dialog != nullptr, c.saveDialog);
    if (dialog != nullptr) {
      WindowDriver::pressButton(dialog, IDCANCEL);
      ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10s));
    }
    const auto box = window.takeMessageBox(c.box ? 5s : 300ms);
    EXPECT_EQ(box ? std::optional(box->first) : std::nullopt, c.box);
    EXPECT_EQ(WindowDriver::clipboardText(), c.clipboard);
    EXPECT_EQ(window.rowCount(), c.rows);
  }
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

TEST_F(WindowMessages, OpenAddressRefusesAScriptAndHandsAWebAddressOver) {
  const std::string web = "https://music.example/a.mp3?x=1&y=%E6%AD%8C";
  LoopbackServer server({httpAnswer(200, playlistXml({songXml("s", "t", "javascript:alert(1)"),
                                                      songXml("s", "t", web)}))});
  ScratchFolder folder("lirvane-open-");
  ASSERT_TRUE(folder.created());
  const std::filesystem::path opened = folder.path() / "opened.txt";
  // Before the program can open anything, every scheme it might be handed
  // goes to the recorder; under Wine, ShellExecute would otherwise start the
  // host's browser.
  std::optional<UrlHandlers> recorder;
  if (underWine()) {
    recorder.emplace(std::initializer_list<std::wstring>{L"http", L"https", L"javascript"},
                     L"\"" + programPath() + L"\" --record-url \"" + opened.wstring() + L"\" \"%1\"");
    ASSERT_TRUE(recorder->active()) << "the recorder is not what opens web addresses here";
  }
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  fetch(window, L"3");
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == closing("3", FetchOutcome::done(2)); }, 10s));

  ASSERT_TRUE(window.chooseFromListMenu(0, L"打开歌曲地址"));
  const auto refused = window.takeMessageBox(5s);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->first, toWide(addressRefusedMessage()));
  EXPECT_EQ(refused->second, toWide(messageBoxTitle()));
  if (!recorder) GTEST_SKIP() << "opening a web address is checked under Wine only: it would start a browser";

  ASSERT_TRUE(window.chooseFromListMenu(1, L"打开歌曲地址"));
  // The script never reached a handler: the web address is the only line.
  EXPECT_TRUE(waitUntil([&] { return readAll(opened) == web + "\n"; }, 10s)) << readAll(opened);
  EXPECT_FALSE(window.takeMessageBox(300ms).has_value());
}

TEST_F(WindowMessages, ExportWritesTheFileNamedInTheSaveDialog) {
  LoopbackServer server({httpAnswer(200, playlistOf(3))});
  ScratchFolder folder("lirvane-export-");
  ASSERT_TRUE(folder.created());
  WindowDriver window(programPath(), serviceArgument(server));
  ASSERT_TRUE(window.started());
  fetch(window, L"5");
  ASSERT_TRUE(waitUntil([&] { return window.statusText(0) == closing("5", FetchOutcome::done(3)); }, 10s));
  std::vector<SongRow> rows;
  for (int n = 0; n < 3; ++n) rows.push_back(songRow(song(n)));

  // The first time, it offers what the Qt window's dialog offers.
  {
    ASSERT_TRUE(window.chooseFromListMenu(0, L"导出列表..."));
    const HWND dialog = window.fileDialog(L"导出列表", 10s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowDriver::fileName(dialog), L"歌曲列表.csv");
    EXPECT_EQ(WindowDriver::fileTypes(dialog),
              (std::vector<std::wstring>{L"M3U8 播放列表 (*.m3u8)", L"CSV 表格 (*.csv)",
                                         L"文本 (*.txt)"}));
    EXPECT_EQ(WindowDriver::pickedFileType(dialog), 2);
    EXPECT_EQ(window.folder(dialog), WindowDriver::documentsFolder());
    WindowDriver::pressButton(dialog, IDCANCEL);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10s));
  }

  struct Case {
    const wchar_t* typed;
    int type;  // the file type picked, from 1; 0 keeps the one offered (CSV)
    const wchar_t* saved;
    ExportFormat format;
  };
  const Case cases[] = {
      {L"歌单.csv", 0, L"歌单.csv", ExportFormat::kCsv},
      {L"list", 1, L"list.m3u8", ExportFormat::kM3u8},  // the picked type's extension
      {L"list.dat", 3, L"list.dat", ExportFormat::kTsv},  // a name of no format: the picked type's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromPath(c.saved));
    ASSERT_TRUE(window.chooseFromListMenu(0, L"导出列表..."));
    const HWND dialog = window.fileDialog(L"导出列表", 10s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), window.handle());
    if (c.type != 0) WindowDriver::pickFileType(dialog, c.type);
    WindowDriver::setFileName(dialog, (folder.path() / c.typed).wstring());
    WindowDriver::pressButton(dialog, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10s));
    const auto box = window.takeMessageBox(5s);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->first, toWide(exportedMessage(3)));
    EXPECT_EQ(box->second, toWide(messageBoxTitle()));
    EXPECT_EQ(readAll(folder.path() / c.saved), formatList(rows, c.format));
  }

  // Cancelled with a name typed: nothing written, nothing said.
  ASSERT_TRUE(window.chooseFromListMenu(0, L"导出列表..."));
  const HWND dialog = window.fileDialog(L"导出列表", 10s);
  ASSERT_NE(dialog, nullptr);
  WindowDriver::setFileName(dialog, (folder.path() / L"cancelled.csv").wstring());
  WindowDriver::pressButton(dialog, IDCANCEL);
  ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 10s));
  EXPECT_FALSE(window.takeMessageBox(300ms).has_value());
  EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.path()), {})),
            std::size(cases));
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
  // The program's own stall time-out would end the fetch only after 30 s: a
  // quarter of it is far from that, and loose for a loaded machine.
  const std::chrono::milliseconds limit = HttpLimits{}.stallTimeout / 4;
  const std::optional<DWORD> exitCode = window.exitCodeWithin(limit);
  ASSERT_TRUE(exitCode.has_value()) << "still running " << limit.count() << " ms after Esc";
  EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
