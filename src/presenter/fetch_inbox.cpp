#include "presenter/fetch_inbox.h"

#include <utility>

#include "presenter/status_texts.h"

Song songOf(const PendingRow& row) {
  const Text& titleSinger = row.cells[0];
  return {titleSinger.substr(row.titleBytes + 1), titleSinger.substr(0, row.titleBytes),
          row.cells[1]};
}

FetchInbox::FetchInbox(std::function<void()> wake) : wake_(std::move(wake)) {}

void FetchInbox::onSongs(std::vector<Song> batch) {
  // Rows are made here, off the GUI thread, and each song is freed as soon as
  // its row exists: the two are never all held at once.
  std::vector<PendingRow> rows;
  rows.reserve(batch.size());
  for (Song& song : batch) {
    const std::size_t titleBytes = song.title.size();
    rows.push_back({songRow(std::move(song)), titleBytes});
  }
  batch = {};
  deliver([&rows](Delivery& waiting) { waiting.batches.push_back(std::move(rows)); });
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
