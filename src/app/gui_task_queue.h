// GuiTaskQueue: runs tasks handed over from any thread on the GUI thread, in
// the order they came, one each time the event loop has nothing else to do.
//
// Waiting for an idle event loop lets everything queued before a task go
// first: input, painting, and the views' own deferred layout, which Qt runs
// from zero-interval timers. A long run of tasks (a list filling in slices)
// therefore never holds the window up for more than one task.
//
// The tasks cross between threads through this queue's own lock; Qt's event
// queue carries only the wake-up, so every hand-over of our data is
// synchronised by code of ours.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <mutex>

class GuiTaskQueue : public QObject {
  Q_OBJECT

 public:
  // Lives on the thread that constructs it: the GUI thread.
  explicit GuiTaskQueue(QObject* parent = nullptr);

  // Any thread; returns without waiting. Tasks still queued when the queue is
  // destroyed are dropped.
  void post(std::function<void()> task);

 private slots:
  void wake();
  void runNext();

 private:
  QTimer idle_;  // zero-interval: fires once the event loop is idle
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};
