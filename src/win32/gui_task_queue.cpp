/*
 * Guards a deque of tasks with a mutex. post appends from any thread and sends the wake-up only
 * when the deque was empty; runNext pops one task and runs it; close drops the waiting tasks and
 * refuses later ones.
 */
#include "win32/gui_task_queue.h"

#include <utility>

GuiTaskQueue::GuiTaskQueue(HWND window, UINT wakeMessage) : window_(window), wakeMessage_(wakeMessage) {}

void GuiTaskQueue::post(std::function<void()> task) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    wasEmpty = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  // One wake-up per run of tasks: the GUI thread keeps going until the queue
  // is empty.
  if (wasEmpty) PostMessageW(window_, wakeMessage_, 0, 0);
}

bool GuiTaskQueue::runNext() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  // Runs outside the lock, so the task may post further tasks without deadlocking.
  task();
  return true;
}

void GuiTaskQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // The dropped tasks are destroyed when `dropped` leaves scope, after the lock is released.
    dropped.swap(tasks_);
  }
}
