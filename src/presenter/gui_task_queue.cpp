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

bool GuiTaskQueue::runWaiting() {
  std::deque<std::function<void()>> waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(tasks_);
  }
  for (std::function<void()>& task : waiting) task();
  return !waiting.empty();
}
