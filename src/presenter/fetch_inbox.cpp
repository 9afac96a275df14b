#include "presenter/fetch_inbox.h"

#include <utility>

FetchInbox::FetchInbox(std::function<void()> wake) : wake_(std::move(wake)) {}

void FetchInbox::onSongs(std::vector<Song> batch) {
  deliver([&batch](Delivery& waiting) { waiting.batches.push_back(std::move(batch)); });
}

void FetchInbox::onOutcome(const FetchOutcome& outcome) {
  deliver([&outcome](Delivery& waiting) { waiting.outcome = outcome; });
}

FetchInbox::Delivery FetchInbox::collect() {
  std::lock_guard lock(mutex_);
  woken_ = false;
  return std::exchange(waiting_, {});
}

void FetchInbox::deliver(const std::function<void(Delivery&)>& put) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    put(waiting_);
    wake = !std::exchange(woken_, true);
  }
  if (wake) wake_();
}
