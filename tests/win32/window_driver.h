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
  void menuCommand(int commandId);

  // The control that has the keyboard focus in the program.
  HWND focused() const;
  std::wstring numberBoxText() const;
  std::wstring statusText(int part) const;
  int rowCount() const;
  std::wstring cellText(int row, int column) const;
  void selectRow(int row);

  // The text of the message box the program shows now, and its title; then
  // dismisses it with OK. Empty when none appears within `limit`.
  std::optional<std::pair<std::wstring, std::wstring>> takeMessageBox(std::chrono::milliseconds limit);
  static std::wstring clipboardText();

  // A common file dialog of the program: the one titled `title` once it is
  // shown, nullptr when none is within `limit`. Then its file name and file
  // type (counted from 1), and a press of one of its buttons (IDOK, IDCANCEL).
  HWND fileDialog(const std::wstring& title, std::chrono::milliseconds limit) const;
  static void setFileName(HWND dialog, const std::wstring& name);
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
