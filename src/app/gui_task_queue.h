// GuiTaskQueue: runs tasks handed over from any thread on the GUI thread, in
// the order they came, one per queued invocation, so the event loop turns
// between two tasks.
//
// The tasks themselves cross between threads through this queue's own lock;
// Qt's event queue carries only the wake-up (a queued call of runNext()),
// so every hand-over of our data is synchronised by code of ours.
#pragma once

#include <QObject>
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
  void runNext();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};
