#include "presenter/gui_task_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a task posts waits for the next idle moment: a slice that posts the
// next must not keep one turn of the event loop going.
TEST(GuiTaskQueue, RunsWhatWaitsInOrderAndWakesWhenItStopsBeingEmpty) {
  int wakes = 0;
  std::vector<int> ran;
  GuiTaskQueue queue([&wakes] { ++wakes; });
  queue.post([&] {
    ran.push_back(1);
    queue.post([&ran] { ran.push_back(3); });
  });
  queue.post([&ran] { ran.push_back(2); });
  EXPECT_EQ(wakes, 1) << "one wake-up for a run of tasks";
  EXPECT_TRUE(queue.runWaiting());
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(wakes, 2) << "the task posted while the queue was empty";
  EXPECT_TRUE(queue.runWaiting());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(queue.runWaiting());
  queue.post([] {});
  EXPECT_EQ(wakes, 3);
}

// The GUI thread as a window runs it: asleep until woken, then running tasks
// until none is left. A wake-up lost between a post and the last
// runWaiting() leaves tasks waiting with the GUI thread asleep.
TEST(GuiTaskQueue, NoPostFromAnotherThreadGoesUnheard) {
  std::mutex mutex;
  std::condition_variable wakeUp;
  bool woken = false;
  GuiTaskQueue queue([&] {
    std::lock_guard lock(mutex);
    woken = true;
    wakeUp.notify_one();
  });
  constexpr int kTasks = 20000;
  int ran = 0;  // GUI thread only
  std::thread worker([&] {
    for (int i = 0; i < kTasks; ++i) {
      queue.post([&ran, i] {
        EXPECT_EQ(ran, i) << "out of order";
        ++ran;
      });
    }
  });
  while (ran < kTasks) {
    std::unique_lock lock(mutex);
    if (!wakeUp.wait_for(lock, 10s, [&woken] { return woken; })) break;
    woken = false;
    lock.unlock();
    while (queue.runWaiting()) {
    }
  }
  worker.join();
  EXPECT_EQ(ran, kTasks) << "asleep with tasks waiting";
}

}  // namespace
