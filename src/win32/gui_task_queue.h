// GuiTaskQueue: runs tasks handed over from any thread on the GUI thread, in
// the order they came, one each time the message loop has nothing else to do.
//
// Waiting for an empty message queue lets input and painting go first, so a
// long run of tasks (a list filling in slices) never holds the window up for
// more than one task. The tasks cross threads through this queue's lock; the
// window's message queue carries only a wake-up message. Inside a modal loop
// (a popup menu, a message box), which the program does not run itself, a
// timer takes the place of the idle moment.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

class GuiTaskQueue {
 public:
  // `window` receives `wakeMessage` when tasks are waiting.
  GuiTaskQueue(HWND window, UINT wakeMessage);

  // Any thread; returns without waiting. After close() tasks are dropped.
  void post(std::function<void()> task);

  // GUI thread: runs the oldest waiting task; false when there was none.
  bool runNext();

  // GUI thread: drops the waiting tasks and every later one.
  void close();

 private:
  const HWND window_;
  const UINT wakeMessage_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
};
