#include "app/gui_task_queue.h"

#include <QMetaObject>
#include <utility>

GuiTaskQueue::GuiTaskQueue(QObject* parent) : QObject(parent) {}

void GuiTaskQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void GuiTaskQueue::runNext() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}
