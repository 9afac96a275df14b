// WindowDriver: starts the Win32 program in a process of its own and works
// it only through the window messages a user's actions produce, reading back
// what a screen shows: the status bar, the list's cells, the clipboard and
// message boxes. The list view and status bar messages carry pointers, so
// their buffers live in the program's own memory.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class WindowDriver {
 public:
  // Starts `program` with `arguments` and waits for its main window.
  WindowDriver(const std::wstring& program, const std::wstring& arguments);
  ~WindowDriver();  // ends the program if it still runs

  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  bool started() const { return window_ != nullptr; }
  HWND handle() const { return window_; }
  HWND control(int id) const { return GetDlgItem(window_, id); }

  // Keyboard: a key pressed and released on `target`, and typed characters.
  void pressKey(HWND target, WPARAM key);
  void type(HWND target, const std::wstring& characters);
  void click(int buttonId);

  // The control that has the keyboard focus in the program.
  HWND focused() const;
  std::wstring numberBoxText() const;
  std::wstring statusText(int part) const;
  int rowCount() const;
  std::wstring cellText(int row, int column) const;
  // A cell of any list view of the program, as LVM_GETITEMTEXTW reads it.
  std::wstring itemText(HWND list, int row, int column) const;

  // A window's text, read with WM_GETTEXT (which crosses processes).
  static std::wstring textOf(HWND window);
  // A progress bar's position and the end of its range.
  static std::pair<int, int> progressOf(HWND bar);
  // The download window (owned by the main window), hidden or not; nullptr
  // while there is none.
  HWND downloadWindow() const;
  // The system's folder dialog once it is up and taking input, nullptr when
  // none is within `limit`; then a folder typed into it and OK pressed.
  HWND folderDialog(std::chrono::milliseconds limit) const;
  static void chooseFolder(HWND dialog, const std::wstring& folder);
  // What a dialog holds, for a failure message: each control's class, id
  // and text.
  static std::wstring describeControls(HWND dialog);

  // The list menu, opened as a user opens it: a right click on `row`
  // (scrolled into view first; the click selects it), or with `row` -1 on
  // the list's empty space at its bottom. Returns the popup menu's window
  // once it is up, nullptr when none appears within `limit`.
  HWND openListMenu(int row, std::chrono::milliseconds limit);
  // One line of a popup menu as it shows: an item, greyed or not, or a separator.
  struct MenuLine {
    bool separator = false;
    bool enabled = false;
    std::wstring text;
    bool operator==(const MenuLine&) const = default;
  };
  // The lines of the popup menu `menu`; empty when they cannot be read.
  std::vector<MenuLine> menuLines(HWND menu) const;
  // Picks the line at `position` as a user does with the keyboard: the
  // arrow key down to it, then Enter. Returns once the menu has closed;
  // false when it stays open. In two steps: the arrow key down to the line,
  // then Enter on the line highlighted.
  bool pickMenuLine(HWND menu, int position);
  void highlightMenuLine(HWND menu, int position);
  bool pickHighlightedLine(HWND menu);
  // Closes the menu with Esc; false when it stays open.
  bool closeMenu(HWND menu);
  // Opens the list menu on `row` and picks the item reading `text`; false
  // when no menu appears, no item reads so, or the menu stays open.
  bool chooseFromListMenu(int row, const std::wstring& text);

  // The text of the message box the program shows now, and its title; then
  // dismisses it as Esc does (a box with only OK closes so too, and a save
  // dialog met instead saves nothing). Empty when none appears within `limit`.
  std::optional<std::pair<std::wstring, std::wstring>> takeMessageBox(std::chrono::milliseconds limit);
  static std::wstring clipboardText();

  // A common file dialog of the program: the one titled `title` once it is
  // shown, nullptr when none is within `limit`. Then its file name and file
  // type (counted from 1), and a press of one of its buttons (IDOK, IDCANCEL).
  HWND fileDialog(const std::wstring& title, std::chrono::milliseconds limit) const;
  static void setFileName(HWND dialog, const std::wstring& name);
  // What the dialog shows: the file name, the file types in its list and the
  // one picked (from 1), and the folder it is in.
  static std::wstring fileName(HWND dialog);
  static std::vector<std::wstring> fileTypes(HWND dialog);
  static int pickedFileType(HWND dialog);
  std::wstring folder(HWND dialog) const;
  // The user's Documents folder; empty when there is none.
  static std::wstring documentsFolder();
  static void pickFileType(HWND dialog, int type);
  static void pressButton(HWND dialog, int id);

  // The exit code once the program has ended within `limit`.
  std::optional<DWORD> exitCodeWithin(std::chrono::milliseconds limit);

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// Polls `condition` until it holds or `limit` is over; its last answer.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
