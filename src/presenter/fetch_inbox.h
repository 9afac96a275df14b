// FetchInbox: where the fetch worker leaves its songs and its outcome for
// the GUI thread.
//
// The worker calls the FetchObserver side and never waits for the GUI
// thread: a call only takes the inbox's lock, appends and returns. When the
// inbox turns from empty to holding something, the worker calls `wake` once;
// the GUI thread then collect()s everything that has arrived, and the next
// delivery wakes it again.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "playlist/playlist_fetch.h"
#include "presenter/window_view.h"

// A song as the list will show it, made on the worker's thread so that the
// GUI thread only moves it into the list. The title's length lets the status
// line take the row apart again.
struct PendingRow {
  SongRow cells;  // title + "-" + singer, address
  std::size_t titleBytes = 0;
};

// The song a pending row was made from.
Song songOf(const PendingRow& row);

class FetchInbox : public FetchObserver {
 public:
  struct Delivery {
    std::vector<std::vector<PendingRow>> batches;  // in the order they arrived
    std::optional<FetchOutcome> outcome;           // once the fetch has ended
  };

  // `wake` is called on the worker's thread, without the lock held.
  explicit FetchInbox(std::function<void()> wake);

  // Worker side.
  void onSongs(std::vector<Song> batch) override;
  void onOutcome(const FetchOutcome& outcome) override;

  // GUI side: everything delivered since the last collect().
  Delivery collect();

 private:
  void deliver(const std::function<void(Delivery&)>& put);

  const std::function<void()> wake_;
  std::mutex mutex_;
  Delivery waiting_;
  bool woken_ = false;  // a wake is on its way and no collect() has run since
};
