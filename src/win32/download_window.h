// DownloadWindow: the Win32 download window. It draws and forwards: the rows,
// their states and the total come from the DownloadPresenter (DownloadView),
// and its two buttons go out through Events.
//
// A top-level window owned by the main window: it stays above it, goes with
// it, and has no taskbar button of its own; closing it only hides it. The
// list is virtual: the rows live here, one per song, the list asks for the
// cells it shows, and an update redraws only the rows given.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "presenter/download_view.h"
#include "win32/progress_cell.h"
#include "win32/taskbar_progress.h"

struct tagNMLVCUSTOMDRAW;  // NMLVCUSTOMDRAW, of commctrl.h
struct tagLVITEMW;         // LVITEMW, of commctrl.h

class DownloadWindow final : public DownloadView {
 public:
  // What the user did. Each runs on the GUI thread.
  struct Events {
    std::function<void()> stopClicked;
    std::function<void()> openFolderClicked;
  };

  // Creates the window and its controls, hidden, owned by `owner`; nullptr
  // when Windows refuses any of them.
  static std::unique_ptr<DownloadWindow> create(HINSTANCE instance, HWND owner);
  ~DownloadWindow() override;

  DownloadWindow(const DownloadWindow&) = delete;
  DownloadWindow& operator=(const DownloadWindow&) = delete;

  void setEvents(Events events) { events_ = std::move(events); }
  HWND handle() const { return window_; }

  // The message loop's part: true when `message` was handled here (Tab
  // between the controls, Esc).
  bool preTranslate(MSG& message);

  // DownloadView
  void startDownloadWindow(const std::vector<Utf8>& names) override;
  void showDownloadWindow() override;
  void updateDownloadWindow(const DownloadUpdate& update) override;
  void downloadEnded() override;
  void setTaskbarProgress(std::optional<double> fraction) override;
  std::optional<std::filesystem::path> askDownloadFolder() override;
  bool openFolder(const std::filesystem::path& folder) override;

 private:
  explicit DownloadWindow(HWND owner) : owner_(owner), taskbar_(owner) {}

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool createControls();
  void placeOverOwner();
  void applyDpi(int dpi);
  void layOut();
  void onCommand(int id, int code);
  void onActivate(bool active);
  LRESULT onCustomDraw(tagNMLVCUSTOMDRAW& draw);
  void fillCell(tagLVITEMW& item) const;

  HWND owner_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  HWND totalBar_ = nullptr;
  HWND totalLine_ = nullptr;
  HWND stopButton_ = nullptr;
  HWND openFolderButton_ = nullptr;
  HFONT font_ = nullptr;
  HWND focusWhenDeactivated_ = nullptr;
  bool shownBefore_ = false;
  int dpi_ = 96;

  struct Row {
    Utf8 name;
    DownloadRowState state;
  };
  std::vector<Row> rows_;
  ProgressCellPainter painter_;
  TaskbarProgress taskbar_;
  Events events_;
};
