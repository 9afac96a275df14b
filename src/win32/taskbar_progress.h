// The total progress on a window's taskbar button (ITaskbarList3). Where the
// system has no taskbar list (older Windows, some Wines) it shows nothing
// and says nothing: the download window shows the same progress.
#pragma once

#include <windows.h>

#include <optional>

struct ITaskbarList3;

class TaskbarProgress {
 public:
  explicit TaskbarProgress(HWND window) : window_(window) {}
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // A share from 0 to 1, or none to clear the button.
  void show(std::optional<double> fraction);

 private:
  bool ready();

  HWND window_;
  ITaskbarList3* list_ = nullptr;
  bool unavailable_ = false;
};
