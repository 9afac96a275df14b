#include "download/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "common/song_address.h"
#include "common/utf8_path.h"
#include "download/audio_type.h"
#include "download/progress_pacer.h"
#include "download/song_names.h"
#include "download/song_transfer.h"
#include "playlist/http_get.h"

void DownloadCancel::cancel() {
  cancelled_ = true;
  std::lock_guard lock(mutex_);
  if (multi_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

bool DownloadCancel::cancelled() const { return cancelled_; }

void DownloadCancel::attach(void* multi) {
  std::lock_guard lock(mutex_);
  multi_ = multi;
}

void DownloadCancel::detach() {
  std::lock_guard lock(mutex_);
  multi_ = nullptr;
}

// One call of downloadSongs: the libcurl multi handle with up to `jobs`
// transfers, the songs waiting for a place, and what has been reported.
class DownloadRun {
 public:
  using Clock = std::chrono::steady_clock;

  DownloadRun(const std::vector<DownloadSong>& songs, const std::filesystem::path& folder,
              const DownloadSettings& settings, DownloadObserver& observer, DownloadCancel& cancel);
  ~DownloadRun();
  DownloadRun(const DownloadRun&) = delete;
  DownloadRun& operator=(const DownloadRun&) = delete;

  DownloadSummary run();

 private:
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };

  void startWaitingSongs();
  void startSong(std::size_t index);
  bool launch(std::size_t index, const std::string& url, bool mayResume);
  bool collectFinished();
  bool endExpired(Clock::time_point now);
  void endAll(SongOutcome why);
  void remove(SongTransfer& transfer);
  void report(std::size_t index, SongResult result);
  void deliverProgress(Clock::time_point now, bool last = false);
  int pollMilliseconds(Clock::time_point now) const;

  const std::vector<DownloadSong>& songs_;
  std::filesystem::path folder_;
  const DownloadSettings& settings_;
  DownloadObserver& observer_;
  DownloadCancel& cancel_;
  std::size_t jobs_;
  std::vector<SongFileNames> names_;
  Clock::time_point start_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;

  std::vector<std::unique_ptr<SongTransfer>> running_;
  std::size_t next_ = 0;  // the first song not yet started
  std::vector<SongResult> results_;
  DownloadTotals totals_;
  std::uint64_t runBytes_ = 0;
  ProgressPacer pacer_;
  RateMeter rate_;
  std::vector<SongProgress> moved_;  // reused for each delivery
};

DownloadRun::DownloadRun(const std::vector<DownloadSong>& songs,
                         const std::filesystem::path& folder, const DownloadSettings& settings,
                         DownloadObserver& observer, DownloadCancel& cancel)
    : songs_(songs),
      folder_(folder),
      settings_(settings),
      observer_(observer),
      cancel_(cancel),
      jobs_(static_cast<std::size_t>(std::clamp(settings.jobs, 1, kMostDownloadJobs))),
      names_(songFileNames(songs, folderNameLimit())),
      start_(Clock::now()),
      pacer_(settings.progressInterval),
      rate_(start_) {
  initHttpClient();
  multi_.reset(curl_multi_init());
  results_.resize(songs.size());
  totals_.songs = songs.size();
  if (multi_) cancel_.attach(multi_.get());
}

DownloadRun::~DownloadRun() {
  // Nobody may wake the multi handle once it is gone.
  cancel_.detach();
  // Only when run() did not end (it ends every transfer itself).
  for (const auto& transfer : running_) {
    curl_multi_remove_handle(multi_.get(), transfer->handle());
  }
  running_.clear();
}

DownloadSummary DownloadRun::run() {
  for (;;) {
    if (cancel_.cancelled() || !multi_) break;
    startWaitingSongs();
    if (running_.empty()) break;
    int stillRunning = 0;
    if (curl_multi_perform(multi_.get(), &stillRunning) != CURLM_OK) break;
    bool someEnded = collectFinished();
    const Clock::time_point now = Clock::now();
    someEnded = endExpired(now) || someEnded;
    deliverProgress(now);
    // A song that ended makes room for the next one at once.
    if (someEnded) continue;
    if (curl_multi_poll(multi_.get(), nullptr, 0, pollMilliseconds(now), nullptr) != CURLM_OK) {
      break;
    }
  }
  // A cancel, or a multi handle that failed: every song still running or
  // waiting ends here (a failing multi handle cannot go on with any).
  endAll(cancel_.cancelled() ? SongOutcome::kCancelled : SongOutcome::kBroken);
  deliverProgress(Clock::now(), true);

  DownloadSummary summary;
  summary.songs = std::move(results_);
  summary.totals = totals_;
  summary.elapsed = Clock::now() - start_;
  return summary;
}

void DownloadRun::startWaitingSongs() {
  while (running_.size() < jobs_ && next_ < songs_.size() && !cancel_.cancelled()) {
    startSong(next_++);
  }
}

void DownloadRun::startSong(std::size_t index) {
  const SongFileNames& names = names_[index];
  for (const std::string_view extension : kAudioExtensions) {
    const std::filesystem::path file =
        folder_ / pathFromUtf8(names.stem + "." + std::string(extension));
    if (nameTaken(file)) {
      SongResult skipped;
      skipped.outcome = SongOutcome::kSkipped;
      skipped.file = file;
      report(index, std::move(skipped));
      return;
    }
  }
  const std::optional<std::string> url = utf8AddressToOpen(songs_[index].address);
  if (!url) {
    SongResult invalid;
    invalid.outcome = SongOutcome::kInvalidAddress;
    report(index, std::move(invalid));
    return;
  }
  if (launch(index, *url, true)) observer_.songStarted(index);
}

// Starts the transfer of a song, or reports why it cannot start; true when
// it runs.
bool DownloadRun::launch(std::size_t index, const std::string& url, bool mayResume) {
  auto transfer = std::make_unique<SongTransfer>(
      index, SongPlace{folder_, names_[index], songs_[index].address, url}, settings_, runBytes_,
      pacer_, Clock::now());
  if (std::optional<SongResult> result = transfer->prepare(mayResume)) {
    report(index, std::move(*result));
    return false;
  }
  if (curl_multi_add_handle(multi_.get(), transfer->handle()) != CURLM_OK) {
    report(index, transfer->abandon(SongOutcome::kBroken));
    return false;
  }
  running_.push_back(std::move(transfer));
  return true;
}

void DownloadRun::remove(SongTransfer& transfer) {
  curl_multi_remove_handle(multi_.get(), transfer.handle());
  std::erase_if(running_, [&](const auto& t) { return t.get() == &transfer; });
}

bool DownloadRun::collectFinished() {
  bool someEnded = false;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    auto* transfer = reinterpret_cast<SongTransfer*>(owner);
    const CURLcode code = message->data.result;  // the message dies with the handle's removal
    curl_multi_remove_handle(multi_.get(), transfer->handle());
    auto owned = std::find_if(running_.begin(), running_.end(),
                              [&](const auto& t) { return t.get() == transfer; });
    std::unique_ptr<SongTransfer> ended = std::move(*owned);
    running_.erase(owned);
    someEnded = true;

    SongResult result = ended->finish(code);
    const std::size_t index = ended->index();
    if (ended->startOver()) {
      // The same song once more, from its start and without a range, so
      // this cannot repeat. It is still the song the observer saw start.
      ended.reset();  // closes the .part before it is opened again
      launch(index, *utf8AddressToOpen(songs_[index].address), false);
      continue;
    }
    report(index, std::move(result));
  }
  return someEnded;
}

bool DownloadRun::endExpired(Clock::time_point now) {
  std::vector<SongTransfer*> expired;
  for (const auto& transfer : running_) {
    if (transfer->watch().expired(now)) expired.push_back(transfer.get());
  }
  for (SongTransfer* transfer : expired) {
    const std::size_t index = transfer->index();
    SongResult result = transfer->abandon(SongOutcome::kTimedOut);
    remove(*transfer);
    report(index, std::move(result));
  }
  return !expired.empty();
}

void DownloadRun::endAll(SongOutcome why) {
  while (!running_.empty()) {
    SongTransfer& transfer = *running_.front();
    const std::size_t index = transfer.index();
    SongResult result = transfer.abandon(why);
    remove(transfer);
    report(index, std::move(result));
  }
  for (; next_ < songs_.size(); ++next_) {
    SongResult result;
    result.outcome = why;
    report(next_, std::move(result));
  }
}

void DownloadRun::report(std::size_t index, SongResult result) {
  switch (result.outcome) {
    case SongOutcome::kDone:
      ++totals_.done;
      break;
    case SongOutcome::kSkipped:
      ++totals_.skipped;
      break;
    case SongOutcome::kCancelled:
      ++totals_.cancelled;
      break;
    default:
      ++totals_.failed;
  }
  results_[index] = std::move(result);
  pacer_.changed();
  observer_.songFinished(index, results_[index]);
}

// The last delivery comes whatever the pacer says, so that the observer
// sees the final totals without waiting.
void DownloadRun::deliverProgress(Clock::time_point now, bool last) {
  if (!last && !pacer_.due(now)) return;
  moved_.clear();
  for (const auto& transfer : running_) {
    if (std::optional<SongProgress> progress = transfer->takeProgress()) {
      moved_.push_back(*progress);
    }
  }
  rate_.sample(now, runBytes_);
  totals_.bytes = runBytes_;
  totals_.bytesPerSecond = rate_.bytesPerSecond();
  pacer_.delivered(now);
  observer_.progressed(moved_, totals_);
}

// How long the loop may sleep when no socket wakes it: until a transfer
// rule could end a song, or progress is due. libcurl shortens the wait to
// its own time-outs, and a cancel wakes it at once.
int DownloadRun::pollMilliseconds(Clock::time_point now) const {
  Clock::duration wait = pacer_.untilDue(now);
  for (const auto& transfer : running_) {
    wait = std::min(wait, transfer->watch().untilNextCheck(now));
  }
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(
      std::min<Clock::duration>(wait, std::chrono::hours(1)));
  return static_cast<int>(
      std::clamp<std::chrono::milliseconds::rep>(milliseconds.count(), 0, INT_MAX));
}

DownloadSummary downloadSongs(const std::vector<DownloadSong>& songs,
                              const std::filesystem::path& folder, const DownloadSettings& settings,
                              DownloadObserver& observer, DownloadCancel& cancel) {
  DownloadRun run(songs, folder, settings, observer, cancel);
  return run.run();
}
