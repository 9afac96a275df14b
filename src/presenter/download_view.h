// DownloadView: the download window as the presenter sees it.
//
// Each front end implements it and only draws: one row per song (its name,
// its size once known, a progress bar and its state as text, so that a
// screen reader reads it), a total progress bar with its line, and the two
// buttons "停止" and "打开文件夹", which it forwards to the DownloadPresenter.
// The window is modeless and owned by the main window; closing it only hides
// it. Texts are UTF-8, like every text of a download (download_texts.h).
// Every operation is called on the GUI thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "common/utf8.h"

// A song's row as it is to be drawn now.
struct DownloadRowState {
  Utf8 size;            // "3.2 MB"; empty while the size is unknown
  double progress = 0;  // 0 to 1
  Utf8 state;  // "等待", "下载中 42%", "完成", "已存在", "失败：超时", "已取消"
  bool operator==(const DownloadRowState&) const = default;
};

// Everything that changed since the last update, drawn in one go.
struct DownloadUpdate {
  std::vector<std::pair<std::size_t, DownloadRowState>> rows;  // by row, from 0
  double total = 0;                                            // the total progress bar, 0 to 1
  Utf8 totalLine;  // "已完成 12/40，2.3 MB/s，剩余约 0:35"; at the end the closing line
};

class DownloadView {
 public:
  virtual ~DownloadView() = default;

  // A download starts: the window's rows become `names`, each "等待" at 0,
  // the total at 0 with an empty line, "停止" enabled. The window is then
  // shown and raised.
  virtual void startDownloadWindow(const std::vector<Utf8>& names) = 0;
  // Shows the window again (after the user closed it) and raises it.
  virtual void showDownloadWindow() = 0;
  virtual void updateDownloadWindow(const DownloadUpdate& update) = 0;
  // The download has ended: "停止" is greyed; "打开文件夹" stays.
  virtual void downloadEnded() = 0;

  // The taskbar button's progress (ITaskbarList3 on Windows; a window that
  // has none ignores it): a share from 0 to 1, or none to clear it.
  virtual void setTaskbarProgress(std::optional<double> fraction) = 0;

  // The system's folder dialog, starting in the user's Music folder;
  // nullopt when the user cancels it.
  virtual std::optional<std::filesystem::path> askDownloadFolder() = 0;
  // Opens `folder` in the system's file manager; true when the system took it.
  virtual bool openFolder(const std::filesystem::path& folder) = 0;
};
