/*
 * Drives a Win32 program running in a separate process, using the same window messages that a
 * user's keys, clicks and menus produce, and reads back what the windows show. Windows are found
 * by listing top-level windows and matching on process id, class and sometimes title. Some
 * messages carry pointers: the list view's, the status bar's, the folder path query and the menu
 * reader's. For those, a RemoteMemory block is allocated inside the program, passed by its address
 * there, and then copied back. Input is mostly posted rather than sent, so its effects arrive
 * later, and callers poll with waitUntil. The constructor must have found the main window first,
 * because control(), focused() and folderDialog() all depend on window_.
 */
#include "win32/window_driver.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <thread>
#include <vector>

#include "list_menu_reader.h"
#include "win32/control_ids.h"

namespace {

// A block of memory in another process, freed with it.
class RemoteMemory {
 public:
  // If VirtualAllocEx fails, address_ stays null. The destructor then frees nothing. MEM_RELEASE
  // requires a size of 0 and releases the whole region. Committed pages start zeroed.
  RemoteMemory(HANDLE process, std::size_t size)
      : process_(process),
        address_(static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  ~RemoteMemory() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  // The address belongs to the other process's address space. It is only valid as a message
  // parameter for that process and must never be dereferenced here.
  char* at(std::size_t offset) const { return address_ + offset; }
  void write(std::size_t offset, const void* data, std::size_t size) const {
    WriteProcessMemory(process_, at(offset), data, size, nullptr);
  }
  void read(std::size_t offset, void* data, std::size_t size) const {
    ReadProcessMemory(process_, at(offset), data, size, nullptr);
  }

 private:
  HANDLE process_;
  char* address_;
};

// WM_GETTEXT itself: GetWindowText does not ask a window of another process.
std::wstring windowText(HWND window) {
  // WM_GETTEXTLENGTH does not count the terminating null, so the buffer gets one extra unit. The
  // string is then cut to the count that WM_GETTEXT reports as copied. Example: for "42", length
  // is 2, the buffer holds 3 units, WM_GETTEXT returns 2, and the result is "42".
  const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

std::wstring classOf(HWND window) {
  // Names of 64 units or more are cut to 63, so they never equal a longer class name.
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

struct Search {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* title;  // any when null
  HWND found;
  bool visibleOnly = true;
};

// Used as the EnumWindows callback. Returning FALSE stops the enumeration, so the first window
// that matches in enumeration order is kept. Because && short-circuits, the title is read with
// WM_GETTEXT only after the owner, class and visibility tests have passed.
BOOL CALLBACK matchWindow(HWND window, LPARAM lParam) {
  auto& search = *reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && classOf(window) == search.className &&
      (!search.visibleOnly || IsWindowVisible(window)) &&
      (search.title == nullptr || windowText(window) == search.title)) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// Returns nullptr when no window matches. Pass visibleOnly as false to find hidden windows as
// well.
HWND topLevelWindow(DWORD processId, const wchar_t* className, const wchar_t* title = nullptr,
                    bool visibleOnly = true) {
  Search search{processId, className, title, nullptr, visibleOnly};
  EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The first control of the dialog with one of `ids`: its own first, then at
// any depth (the Explorer-style dialog nests its template in a child dialog).
HWND descendant(HWND dialog, std::initializer_list<int> ids) {
  // Direct children are checked first, in the order of `ids`, so earlier ids take priority. Deeper
  // down, the first descendant that carries any of the ids wins, whatever its position in `ids`.
  for (int id : ids) {
    if (const HWND own = GetDlgItem(dialog, id)) return own;
  }
  struct Find {
    std::initializer_list<int> ids;
    HWND found;
  } find{ids, nullptr};
  // EnumChildWindows visits descendants at every depth, not just direct children.
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM lParam) -> BOOL {
        auto& search = *reinterpret_cast<Find*>(lParam);
        for (int id : search.ids) {
          if (GetDlgCtrlID(child) == id) {
            search.found = child;
            return FALSE;
          }
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

}  // namespace

// Polls every 5 ms. Once the deadline has passed, the condition is asked one last time, so it
// still counts if it became true during the final sleep. With a limit of zero, the condition is
// asked at most twice.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// CreateProcessW may write into the command line buffer, which is why it gets a mutable string.
// The program path is quoted so that spaces in it survive.
WindowDriver::WindowDriver(const std::wstring& program, const std::wstring& arguments) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process_)) {
    // After a failed start, the zeroed handles make the destructor do nothing, and window_ stays
    // null, so started() returns false.
    process_ = {};
    return;
  }
  WaitForInputIdle(process_.hProcess, 10000);
  // The lambda assigns window_ on every attempt. If no main window appears within 10 s, window_ is
  // still null.
  waitUntil([&] { return (window_ = topLevelWindow(process_.dwProcessId, win32_ids::kWindowClass)) != nullptr; },
            std::chrono::seconds(10));
}

WindowDriver::~WindowDriver() {
  if (process_.hProcess == nullptr) return;
  // The process is only terminated (with exit code 1) while it is still running. The destructor
  // then waits up to 5 s before closing both handles.
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

void WindowDriver::pressKey(HWND target, WPARAM key) {
  // In lParam, bit 0 gives a repeat count of 1 and bits 16 to 23 hold the scan code. On key up, 3
  // << 30 sets bit 30 (the key was down) and bit 31 (it is being released).
  const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scanCode) << 16));
  PostMessageW(target, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scanCode) << 16) | (3LL << 30));
}

void WindowDriver::type(HWND target, const std::wstring& characters) {
  // Each UTF-16 unit is posted as a separate WM_CHAR, with no key down or key up around it.
  for (wchar_t c : characters) PostMessageW(target, WM_CHAR, c, 1);
}

// Posted, so this returns before the program has handled the click.
void WindowDriver::click(int buttonId) { PostMessageW(control(buttonId), BM_CLICK, 0, 0); }

HWND WindowDriver::openListMenu(int row, std::chrono::milliseconds limit) {
  const HWND list = control(win32_ids::kSongList);
  POINT at{};
  if (row >= 0) {
    // The row is scrolled into view first, so that its rectangle lies within the client area where
    // the click lands.
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RemoteMemory buffer(process_.hProcess, sizeof(RECT));
    const RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    // LVM_GETITEMRECT reads LVIR_BOUNDS from the RECT's left field and writes the rectangle back
    // into the same RECT. That is why the RECT lives in the program's memory.
    buffer.write(0, &bounds, sizeof bounds);
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(buffer.at(0)));
    RECT item{};
    buffer.read(0, &item, sizeof item);
    // The point is 10 px inside the row's left edge, at its vertical middle. Example: top 40 and
    // bottom 58 give y 49.
    at = {item.left + 10, (item.top + item.bottom) / 2};
  } else {
    RECT client{};
    GetClientRect(list, &client);
    // With no row given, the point is the middle of the client width, 5 px above the bottom,
    // normally below the last row.
    at = {client.right / 2, client.bottom - 5};
  }
  // The pointer goes there too: the menu opens beside it, and a move the
  // system reports from the real pointer must not read as a drag.
  POINT onScreen = at;
  ClientToScreen(list, &onScreen);
  SetCursorPos(onScreen.x, onScreen.y);
  PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  HWND menu = nullptr;
  // "#32768" is the system class of popup menu windows. Only one that belongs to the program is
  // accepted.
  waitUntil([&] { return (menu = topLevelWindow(process_.dwProcessId, L"#32768")) != nullptr; },
            limit);
  return menu;
}

std::vector<WindowDriver::MenuLine> WindowDriver::menuLines(HWND menu) const {
  HWND reader = nullptr;
  // This walks the message-only windows of the reader's class until it finds one owned by the
  // program's process.
  while ((reader = FindWindowExW(HWND_MESSAGE, reader, list_menu_reader::kWindowClass, nullptr)) !=
         nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(reader, &owner);
    if (owner == process_.dwProcessId) break;
  }
  if (reader == nullptr) return {};
  RemoteMemory buffer(process_.hProcess, list_menu_reader::kCapacity * sizeof(wchar_t));
  const auto count = static_cast<int>(SendMessageW(reader, list_menu_reader::kReadMenu,
                                                   reinterpret_cast<WPARAM>(menu),
                                                   reinterpret_cast<LPARAM>(buffer.at(0))));
  if (count < 0) return {};
  // The whole buffer is read and cut at the first null. Because committed pages start zeroed, the
  // unused tail reads as nulls.
  std::wstring text(list_menu_reader::kCapacity, L'\0');
  buffer.read(0, text.data(), text.size() * sizeof(wchar_t));
  text.resize(text.find(L'\0'));
  std::vector<MenuLine> lines;
  // Each line ends with '\n'. A line of "-" is a separator, a leading '+' means enabled, and the
  // text follows the first character. Example: "+Copy\n-\n~Clear\n" gives an enabled "Copy", a
  // separator and a greyed "Clear".
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find(L'\n', start);
    const std::wstring line = text.substr(start, end - start);
    lines.push_back({line == L"-", line.starts_with(L'+'), line == L"-" ? L"" : line.substr(1)});
    start = end + 1;
  }
  return lines;
}

bool WindowDriver::pickMenuLine(HWND menu, int position) {
  highlightMenuLine(menu, position);
  return pickHighlightedLine(menu);
}

void WindowDriver::highlightMenuLine(HWND menu, int position) {
  const std::vector<MenuLine> lines = menuLines(menu);
  // The first press highlights the first item; separators are passed over.
  for (std::size_t line = 0; line < lines.size() && line <= static_cast<std::size_t>(position);
       ++line) {
    if (!lines[line].separator) pressKey(menu, VK_DOWN);
  }
}

bool WindowDriver::pickHighlightedLine(HWND menu) {
  pressKey(menu, VK_RETURN);
  // The menu counts as closed once its window is destroyed or hidden, within 5 s.
  return waitUntil([menu] { return !IsWindow(menu) || !IsWindowVisible(menu); },
                   std::chrono::seconds(5));
}

bool WindowDriver::closeMenu(HWND menu) {
  pressKey(menu, VK_ESCAPE);
  return waitUntil([menu] { return !IsWindow(menu) || !IsWindowVisible(menu); },
                   std::chrono::seconds(5));
}

bool WindowDriver::chooseFromListMenu(int row, const std::wstring& text) {
  const HWND menu = openListMenu(row, std::chrono::seconds(10));
  if (menu == nullptr) return false;
  // The first non-separator line whose text matches exactly is picked. highlightMenuLine then
  // reads the lines again to count its arrow presses.
  const std::vector<MenuLine> lines = menuLines(menu);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (!lines[line].separator && lines[line].text == text) {
      return pickMenuLine(menu, static_cast<int>(line));
    }
  }
  // When no line matches, the menu is closed with Esc so it does not stay open for later steps.
  closeMenu(menu);
  return false;
}

HWND WindowDriver::focused() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Asks the GUI thread that owns the main window which window has the focus. Returns nullptr if
  // that query fails.
  return GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::wstring WindowDriver::numberBoxText() const { return windowText(control(win32_ids::kNumberBox)); }

std::wstring WindowDriver::statusText(int part) const {
  const HWND statusBar = control(win32_ids::kStatusBar);
  // The low word is the length in units. The high word carries drawing flags, which are dropped
  // here.
  const auto length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
  std::wstring text(length + 1u, L'\0');
  // SB_GETTEXTW writes through its pointer, so the buffer lives in the program's memory. It has
  // room for the null, and the string is then cut back to `length`.
  RemoteMemory buffer(process_.hProcess, text.size() * sizeof(wchar_t));
  SendMessageW(statusBar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer.at(0)));
  buffer.read(0, text.data(), text.size() * sizeof(wchar_t));
  text.resize(length);
  return text;
}

int WindowDriver::rowCount() const {
  return static_cast<int>(SendMessageW(control(win32_ids::kSongList), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring WindowDriver::cellText(int row, int column) const {
  return itemText(control(win32_ids::kSongList), row, column);
}

std::wstring WindowDriver::itemText(HWND list, int row, int column) const {
  constexpr int kCapacity = 8192;
  // The LVITEMW and its text buffer share one block. pszText holds the program-side address just
  // past the struct. Texts longer than 8191 units come back cut short.
  RemoteMemory buffer(process_.hProcess, sizeof(LVITEMW) + kCapacity * sizeof(wchar_t));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iSubItem = column;
  item.pszText = reinterpret_cast<LPWSTR>(buffer.at(sizeof(LVITEMW)));
  item.cchTextMax = kCapacity;
  buffer.write(0, &item, sizeof item);
  // The return value is the number of units copied, so exactly that many are read back.
  const auto length = static_cast<std::size_t>(SendMessageW(
      list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.at(0))));
  std::wstring text(length, L'\0');
  buffer.read(sizeof(LVITEMW), text.data(), length * sizeof(wchar_t));
  return text;
}

std::wstring WindowDriver::textOf(HWND window) { return windowText(window); }

std::pair<int, int> WindowDriver::progressOf(HWND bar) {
  return {static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)),
          static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0))};
}

HWND WindowDriver::downloadWindow() const {
  // visibleOnly is false, so a hidden download window is still found.
  return topLevelWindow(process_.dwProcessId, win32_ids::kDownloadWindowClass, nullptr, false);
}

namespace {

// The dialog's name box: an edit of its own (the item dialog's), else the
// edit inside a combo box.
HWND folderNameBox(HWND dialog) {
  HWND found = nullptr;
  // Only direct children are checked here, and the first visible Edit wins. Otherwise the search
  // falls back to the Edit inside the cmb13 combo box at any depth.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr && found == nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (classOf(child) == L"Edit" && IsWindowVisible(child)) found = child;
  }
  if (found == nullptr) {
    if (const HWND combo = descendant(dialog, {cmb13})) found = FindWindowExW(combo, nullptr, L"Edit", nullptr);
  }
  return found;
}

}  // namespace

HWND WindowDriver::folderDialog(std::chrono::milliseconds limit) const {
  HWND dialog = nullptr;
  waitUntil(
      [&] {
        // "#32770" is the dialog class. Each poll takes the first visible one of the process,
        // which must be owned by the main window, enabled, and already have its name box and OK
        // button.
        dialog = topLevelWindow(process_.dwProcessId, L"#32770");
        return dialog != nullptr && GetWindow(dialog, GW_OWNER) == window_ && IsWindowEnabled(dialog) &&
               folderNameBox(dialog) != nullptr && descendant(dialog, {IDOK}) != nullptr;
      },
      limit);
  return dialog;
}

void WindowDriver::chooseFolder(HWND dialog, const std::wstring& folder) {
  // WM_SETTEXT is sent and so finishes before OK is posted. The name is therefore in place when
  // the click arrives.
  SendMessageW(folderNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  pressButton(dialog, IDOK);
}

std::wstring WindowDriver::describeControls(HWND dialog) {
  std::wstring described;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM lParam) -> BOOL {
        // Each descendant adds one line: its class, its control id and its quoted text.
        auto& text = *reinterpret_cast<std::wstring*>(lParam);
        text += classOf(child) + L" " + std::to_wstring(GetDlgCtrlID(child)) + L" \"" +
                windowText(child) + L"\"\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&described));
  return described;
}

std::optional<std::pair<std::wstring, std::wstring>> WindowDriver::takeMessageBox(std::chrono::milliseconds limit) {
  HWND box = nullptr;
  // The first visible dialog-class window of the process is taken as the box.
  if (!waitUntil([&] { return (box = topLevelWindow(process_.dwProcessId, L"#32770")) != nullptr; }, limit)) {
    return std::nullopt;
  }
  constexpr int kMessageBoxText = 0xFFFF;  // the box's static text
  std::pair<std::wstring, std::wstring> shown{windowText(GetDlgItem(box, kMessageBoxText)), windowText(box)};
  // IDCANCEL is posted, as Esc would send it. The text was read first because the box is then
  // destroyed. The wait of up to 5 s for that is not checked.
  PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  waitUntil([&] { return !IsWindow(box); }, std::chrono::seconds(5));
  return shown;
}

// The dialog once it is up and taking input: its window exists before its
// controls do, and a name set or a button clicked before then is lost (a
// loaded machine shows it).
HWND WindowDriver::fileDialog(const std::wstring& title, std::chrono::milliseconds limit) const {
  HWND dialog = nullptr;
  waitUntil(
      [&] {
        dialog = topLevelWindow(process_.dwProcessId, L"#32770", title.c_str());
        return dialog != nullptr && IsWindowVisible(dialog) && IsWindowEnabled(dialog) &&
               descendant(dialog, {cmb13, edt1}) != nullptr && descendant(dialog, {IDOK}) != nullptr &&
               descendant(dialog, {cmb1}) != nullptr;
      },
      limit);
  return dialog;
}

// The file name box is a combo box (cmb13) in the Explorer-style dialog, an
// edit (edt1) in older ones; WM_SETTEXT fills either, and crosses processes.
void WindowDriver::setFileName(HWND dialog, const std::wstring& name) {
  SendMessageW(descendant(dialog, {cmb13, edt1}), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

std::wstring WindowDriver::fileName(HWND dialog) {
  return windowText(descendant(dialog, {cmb13, edt1}));
}

// The system carries the combo box's own messages across processes.
std::vector<std::wstring> WindowDriver::fileTypes(HWND dialog) {
  const HWND types = descendant(dialog, {cmb1});
  std::vector<std::wstring> texts;
  const auto count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
  for (int type = 0; type < count; ++type) {
    // CB_GETLBTEXTLEN leaves out the null, so the buffer gets one more unit, which is cut off
    // again after CB_GETLBTEXT.
    const auto length = static_cast<std::size_t>(
        SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(type), 0));
    std::wstring text(length + 1, L'\0');
    SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(type),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    texts.push_back(text);
  }
  return texts;
}

int WindowDriver::pickedFileType(HWND dialog) {
  // The zero-based selection plus one. With no selection, CB_GETCURSEL returns -1, so the result
  // is 0.
  return static_cast<int>(SendMessageW(descendant(dialog, {cmb1}), CB_GETCURSEL, 0, 0)) + 1;
}

std::wstring WindowDriver::folder(HWND dialog) const {
  RemoteMemory buffer(process_.hProcess, MAX_PATH * sizeof(wchar_t));
  // The count includes the terminating null. The path is cut at the first null it finds.
  const auto length =
      SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(buffer.at(0)));
  if (length <= 0) return {};
  std::wstring path(static_cast<std::size_t>(length), L'\0');
  buffer.read(0, path.data(), path.size() * sizeof(wchar_t));
  path.resize(path.find(L'\0'));
  return path;
}

std::wstring WindowDriver::documentsFolder() {
  PWSTR found = nullptr;
  std::wstring path;
  // The returned string is freed whether or not the call succeeded. CoTaskMemFree accepts null.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &found))) {
    path = found;
  }
  CoTaskMemFree(found);
  return path;
}

// CB_SETCURSEL notifies nobody: the notifications a user's pick sends
// follow it (Wine's dialog takes the type on CBN_SELENDOK).
void WindowDriver::pickFileType(HWND dialog, int type) {
  const HWND types = descendant(dialog, {cmb1});
  // `type` counts from 1, so the combo box index is type - 1.
  SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(type - 1), 0);
  for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
    // The notifications go to the combo box's parent with cmb1 as the control id, in the order a
    // user's pick produces them.
    SendMessageW(GetParent(types), WM_COMMAND, MAKEWPARAM(cmb1, notification), reinterpret_cast<LPARAM>(types));
  }
}

// Posted, so the caller must wait for the dialog to react.
void WindowDriver::pressButton(HWND dialog, int id) { PostMessageW(descendant(dialog, {id}), BM_CLICK, 0, 0); }

std::wstring WindowDriver::clipboardText() {
  std::wstring text;
  // Another process may be holding the clipboard, so opening is retried for up to 2 s. If it never
  // opens, the result is empty.
  if (!waitUntil([] { return OpenClipboard(nullptr) != FALSE; }, std::chrono::seconds(2))) return text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

std::optional<DWORD> WindowDriver::exitCodeWithin(std::chrono::milliseconds limit) {
  // Returns nullopt both on a time-out and when the wait fails. The exit code is read only once
  // the process has ended.
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}
