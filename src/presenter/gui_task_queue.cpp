#include "presenter/gui_task_queue.h"

#include <utility>

GuiTaskQueue::GuiTaskQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void GuiTaskQueue::post(std::function<void()> task) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    wasEmpty = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  // One wake-up per run of tasks: the GUI thread keeps going until the queue
  // is empty, and an empty queue is seen under the same lock as this push.
  if (wasEmpty) wake_();
}

bool GuiTaskQueue::runNext() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

bool GuiTaskQueue::runWaiting() {
  std::size_t waiting = 0;
  {
    std::lock_guard lock(mutex_);
    waiting = tasks_.size();
  }
  // Only this thread takes tasks out: each of these runNext() finds one.
  for (std::size_t task = 0; task < waiting; ++task) runNext();
  return waiting > 0;
}
