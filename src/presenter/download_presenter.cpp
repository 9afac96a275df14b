/*
 * Runs downloads on a worker and mirrors them in the window. The worker's reports go through
 * deliver into the inbox under its lock, and at most one receive task is posted at a time. receive
 * drains the inbox into rows_ and progress_ and sends one DownloadUpdate. The inbox's `ended`, set
 * after downloadSongs returns, clears running_, and the next start then joins that worker.
 */
#include "presenter/download_presenter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "presenter/download_texts.h"

DownloadPresenter::DownloadPresenter(DownloadView& view, RunOnGuiThread runOnGuiThread,
                                     DownloadPresenterSettings settings)
    : view_(view),
      runOnGuiThread_(std::move(runOnGuiThread)),
      settings_(std::move(settings)),
      self_(std::make_shared<DownloadPresenter*>(this)) {}

DownloadPresenter::~DownloadPresenter() { shutDown(); }

bool DownloadPresenter::start(std::vector<DownloadSong> songs,
                              const std::filesystem::path& folder) {
  if (running_ || shutDown_ || songs.empty()) return false;
  joinWorker();  // the last download has shown its closing line: its worker is ending

  std::vector<Utf8> names;
  names.reserve(songs.size());
  for (const DownloadSong& song : songs) names.emplace_back(song.name);
  // The worker was joined above, so resetting inbox_ and replacing cancel_ here cannot race with
  // it.
  rows_.assign(songs.size(), Row{});
  progress_.emplace(songs.size());
  totals_ = DownloadTotals{.songs = songs.size()};
  inbox_ = Inbox{};
  cancel_ = std::make_unique<DownloadCancel>();
  lastFolder_ = folder;
  try {
    // The worker reports through *this and reads *cancel_, which stays in place until the next
    // start or shutDown has joined it.
    worker_ = settings_.startThread([this, songs = std::move(songs), folder] {
      downloadSongs(songs, folder, settings_.download, *this, *cancel_);
      deliver([](Inbox& inbox) { inbox.ended = true; });
    });
  } catch (const std::system_error&) {
    return false;  // no worker: the next choice tries again
  }
  running_ = true;
  view_.startDownloadWindow(names);
  view_.setTaskbarProgress(0.0);
  return true;
}

void DownloadPresenter::songStarted(std::size_t index) {
  deliver([index](Inbox& inbox) { inbox.started.push_back(index); });
}

void DownloadPresenter::progressed(std::span<const SongProgress> songs,
                                   const DownloadTotals& totals) {
  deliver([&](Inbox& inbox) {
    // Reports pile up until receive runs, and the latest totals replace earlier ones.
    inbox.moved.insert(inbox.moved.end(), songs.begin(), songs.end());
    inbox.totals = totals;
  });
}

void DownloadPresenter::songFinished(std::size_t index, const SongResult& result) {
  deliver([&](Inbox& inbox) { inbox.finished.emplace_back(index, result); });
}

void DownloadPresenter::deliver(const std::function<void(Inbox&)>& add) {
  {
    std::lock_guard lock(inboxMutex_);
    add(inbox_);
    // A hand-over already on its way takes this too.
    if (std::exchange(inbox_.taskPosted, true)) return;
  }
  // Run on the GUI thread.
  runOnGuiThread_([self = std::weak_ptr(self_)] {
    if (const auto presenter = self.lock()) (*presenter)->receive();
  });
}

void DownloadPresenter::receive() {
  // After the end or shutDown, a task that comes late does nothing.
  if (!running_) return;
  Inbox taken;
  {
    std::lock_guard lock(inboxMutex_);
    // Taking the whole inbox also clears taskPosted, so the next report posts a new task.
    taken = std::exchange(inbox_, Inbox{});
  }
  // One flag per row, so a song reported many times gives one row update.
  std::vector<bool> changed(rows_.size(), false);
  for (const std::size_t index : taken.started) {
    rows_[index].started = true;
    changed[index] = true;
  }
  progress_->moved(taken.moved);
  // Later entries overwrite earlier ones, so each song's latest numbers win.
  for (const SongProgress& song : taken.moved) {
    rows_[song.index].received = song.received;
    rows_[song.index].size = song.size;
    rows_[song.index].started = true;
    changed[song.index] = true;
  }
  for (const auto& [index, result] : taken.finished) {
    progress_->finished(index, result);
    Row& row = rows_[index];
    // A song stopped before it started keeps its "等待".
    if (result.outcome != SongOutcome::kCancelled || row.started) {
      row.endedState = endedState(result);
    }
    if (result.outcome == SongOutcome::kDone || result.outcome == SongOutcome::kSkipped) {
      row.complete = true;
      // A saved or already-present file shows full: 3 000 000 bytes sets both received and size to
      // that.
      if (result.bytes > 0) row.received = row.size = result.bytes;
    }
    changed[index] = true;
  }
  if (taken.totals) totals_ = *taken.totals;

  DownloadUpdate update;
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    if (changed[index]) update.rows.emplace_back(index, rowState(index));
  }
  update.total = progress_->fraction();
  // The closing line replaces the running total once the worker has ended.
  update.totalLine = taken.ended
                         ? downloadSummaryLine(totals_)
                         : downloadTotalLine(totals_, progress_->timeLeft(totals_.bytesPerSecond));
  view_.updateDownloadWindow(update);
  if (taken.ended) {
    running_ = false;
    view_.downloadEnded();
    view_.setTaskbarProgress(std::nullopt);
  } else {
    view_.setTaskbarProgress(update.total);
  }
}

DownloadRowState DownloadPresenter::rowState(std::size_t index) const {
  const Row& row = rows_[index];
  DownloadRowState state;
  // A size of 0 means unknown: no size text and progress 0 unless complete. 1.5 MB of 3 MB gives
  // 0.5, and min caps an overshoot at 1.
  if (row.size > 0) {
    state.size = sizeText(row.size);
    state.progress =
        std::min(1.0, static_cast<double>(row.received) / static_cast<double>(row.size));
  }
  if (row.complete) state.progress = 1;
  if (row.endedState) {
    state.state = *row.endedState;
  } else if (row.started) {
    state.state = runningState(row.size > 0 ? std::optional<double>(state.progress) : std::nullopt);
  } else {
    state.state = waitingState();
  }
  return state;
}

void DownloadPresenter::onStopClicked() {
  // Only asks the core to stop; running_ stays true until the closing line arrives.
  if (running_ && !shutDown_) cancel_->cancel();
}

void DownloadPresenter::onOpenFolderClicked() {
  if (!shutDown_ && lastFolder_) view_.openFolder(*lastFolder_);
}

void DownloadPresenter::onShowClicked() {
  // The window exists only once a download has started.
  if (!shutDown_ && lastFolder_) view_.showDownloadWindow();
}

void DownloadPresenter::shutDown() {
  shutDown_ = true;
  // Joining blocks the GUI thread until the worker returns. Setting running_ false makes any
  // receive still queued do nothing.
  if (cancel_) cancel_->cancel();
  joinWorker();
  running_ = false;
}

void DownloadPresenter::joinWorker() {
  if (worker_.joinable()) worker_.join();
}
