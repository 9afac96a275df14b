/*
 * Moves tasks from any thread onto the GUI thread. post() adds a task under the mutex and queues a
 * call to wake() on this object. wake() starts the single-shot zero-interval timer, and each
 * timeout runs one task. The timer is restarted while tasks remain.
 */
#include "app/gui_task_queue.h"

#include <QMetaObject>
#include <utility>

GuiTaskQueue::GuiTaskQueue(QObject* parent) : QObject(parent) {
  idle_.setSingleShot(true);
  idle_.setInterval(0);
  connect(&idle_, &QTimer::timeout, this, &GuiTaskQueue::runNext);
}

void GuiTaskQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Timers belong to the GUI thread: a queued call reaches it from any thread.
  QMetaObject::invokeMethod(this, "wake", Qt::QueuedConnection);
}

void GuiTaskQueue::wake() {
  // Several posts before the timer fires start it only once; the chain of restarts in runNext
  // takes care of the rest.
  if (!idle_.isActive()) idle_.start();
}

void GuiTaskQueue::runNext() {
  std::function<void()> task;
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    // The queue can be empty here when a wake came for a task that an earlier timeout has already
    // run.
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    more = !tasks_.empty();
  }
  // Restarted before the task runs, so the next task waits for another idle pass.
  if (more) idle_.start();
  task();
}
