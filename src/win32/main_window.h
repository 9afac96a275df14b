// MainWindow: the Win32 main window. It draws and forwards: every decision
// is the presenter's (WindowView), and user actions go out through Events.
//
// The result list is a virtual list view: the rows live here and the control
// asks for the cells it shows, so adding a slice of rows is one call however
// long the list grows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "presenter/gui_task_queue.h"
#include "presenter/window_presenter.h"
#include "presenter/window_view.h"

class MainWindow final : public WindowView {
 public:
  // What the user did. Each runs on the GUI thread.
  struct Events {
    std::function<void()> fetchClicked;
    std::function<void()> numberBoxFocused;
    std::function<void()> listRightClicked;
    std::function<void()> closing;  // before the controls go
  };

  // Creates the window and its controls, not yet shown; nullptr when Windows
  // refuses any of them.
  static std::unique_ptr<MainWindow> create(HINSTANCE instance);
  ~MainWindow() override;

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void setEvents(Events events) { events_ = std::move(events); }
  RunOnGuiThread guiThreadRunner();
  void show();
  HWND handle() const { return window_; }

  // The message loop's part: true when `message` was handled here (keyboard
  // navigation, Esc, the inert Enter, the task queue's wake-up).
  bool preTranslate(MSG& message);
  // The message loop's idle moment: runs the tasks waiting; false when none was.
  bool runWaitingTasks() { return tasks_ && tasks_->runWaiting(); }

  // WindowView
  Text numberBoxText() const override;
  void setNumberBoxText(const Text& text) override;
  void setStatusText(const Text& text) override;
  int rowCount() const override;
  int selectedRow() const override;
  Text cellText(int row, int column) const override;
  void appendRows(std::vector<SongRow> rows) override;
  void deleteAllRows() override;
  ListMenuChoice popUpListMenu(bool itemsEnabled) override;
  ListMenuChoice popUpListMenuItems(const std::vector<ListMenuItem>& items) override;
  bool openAddress(const std::string& url) override;
  std::optional<ExportTarget> askExportTarget() override;
  bool setClipboardText(const Text& text) override;
  void showMessage(const Text& text, const Text& title) override;

 private:
  MainWindow() = default;

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK numberBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool createControls();
  void placeOnScreen();
  void applyDpi(int dpi);
  void setStatusParts(int dpi);
  void onCommand(int id, int code);
  LRESULT onNotify(const NMHDR& header);
  void fillCell(NMLVDISPINFOW& request) const;
  void onActivate(bool active);
  void closeOnEsc();

  HWND window_ = nullptr;
  HWND titleLabel_ = nullptr;
  HWND numberLabel_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND fetchButton_ = nullptr;
  HWND numberBox_ = nullptr;
  HWND songList_ = nullptr;
  HFONT font_ = nullptr;
  HICON largeIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HWND focusWhenDeactivated_ = nullptr;
  int dpi_ = 96;

  std::vector<SongRow> rows_;
  std::unique_ptr<GuiTaskQueue> tasks_;
  Events events_;
};
