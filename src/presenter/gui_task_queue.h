// GuiTaskQueue: tasks handed to the GUI thread from any thread, run there in
// the order they came. Each window keeps one and adds only its own way of
// waking the GUI thread; that thread then runs the tasks waiting each time
// its event loop has nothing else to do, so that input and painting go first
// and a long run of tasks (a list filling in slices, each posting the next)
// never holds the window up for more than one turn of it.
//
// The tasks cross between threads through this queue's lock alone; the
// window system carries only the wake-up.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

class GuiTaskQueue {
 public:
  // `wake` is called on the posting thread, without the lock held, each time
  // the queue turns from empty to holding a task: the GUI thread is to call
  // runWaiting() at its idle moments until it returns false.
  explicit GuiTaskQueue(std::function<void()> wake);

  // Any thread; never waits for a task to run. Tasks still waiting when the
  // queue is destroyed are dropped.
  void post(std::function<void()> task);

  // GUI thread: runs the tasks waiting now, not those they post, which wait
  // for the next call; false when none was waiting.
  bool runWaiting();

 private:
  const std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};
