// DownloadPresenter: what the download window does, whatever toolkit draws
// it.
//
// It runs one download at a time on a worker thread of its own, on a copy of
// the songs it was given, so that the list can change meanwhile. The worker
// gathers what the core reports (at most every progressInterval) and hands
// it to the GUI thread through RunOnGuiThread; while a hand-over is on its
// way, later reports join it, so each one reaching the GUI thread makes at
// most one update of the window however slowly that thread comes round.
//
// Threads: construct, call and destroy on the GUI thread. The worker touches
// only the inbox (under its lock), the cancel object and runOnGuiThread_.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "download/download.h"
#include "presenter/download_progress.h"
#include "presenter/download_view.h"
#include "presenter/run_on_gui_thread.h"

struct DownloadPresenterSettings {
  DownloadSettings download;
  // Starts the worker, as PresenterSettings::startThread does.
  std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> body) {
    return std::thread(std::move(body));
  };
};

class DownloadPresenter : private DownloadObserver {
 public:
  // `view` must outlive the presenter.
  DownloadPresenter(DownloadView& view, RunOnGuiThread runOnGuiThread,
                    DownloadPresenterSettings settings = {});
  ~DownloadPresenter() override;  // shutDown()

  DownloadPresenter(const DownloadPresenter&) = delete;
  DownloadPresenter& operator=(const DownloadPresenter&) = delete;

  // Starts downloading `songs` into `folder` and opens the window. Does
  // nothing while a download runs, after shutDown, or for no songs. False
  // when nothing started.
  bool start(std::vector<DownloadSong> songs, const std::filesystem::path& folder);

  // The folder of the last download started in this run, if any.
  const std::optional<std::filesystem::path>& lastFolder() const { return lastFolder_; }

  // "停止" or "停止下载": the download stops; finished songs stay, running
  // ones keep their .part files, and the closing line comes as usual.
  void onStopClicked();
  // "打开文件夹": the last download's folder in the file manager.
  void onOpenFolderClicked();
  // "显示下载": the window again.
  void onShowClicked();

  // The folder dialog, for the window presenter's menu.
  std::optional<std::filesystem::path> askFolder() { return view_.askDownloadFolder(); }

  // The main window is closing: a running download is cancelled and its
  // worker joined (the core ends within about 100 ms). The view is not
  // touched again.
  void shutDown();

  // From start() until the closing line is shown.
  bool running() const { return running_; }

 private:
  // What the worker has reported and the GUI thread not yet taken.
  struct Inbox {
    std::vector<std::size_t> started;
    std::vector<SongProgress> moved;  // latest per song wins when applied
    std::vector<std::pair<std::size_t, SongResult>> finished;
    std::optional<DownloadTotals> totals;
    bool ended = false;       // downloadSongs has returned
    bool taskPosted = false;  // a hand-over is on its way
  };
  // Per row, on the GUI thread.
  struct Row {
    std::uint64_t received = 0;
    std::uint64_t size = 0;
    bool started = false;
    std::optional<Utf8> endedState;  // once it ended
    bool complete = false;           // saved or already there
  };

  // Worker side.
  void songStarted(std::size_t index) override;
  void progressed(std::span<const SongProgress> songs, const DownloadTotals& totals) override;
  void songFinished(std::size_t index, const SongResult& result) override;
  void deliver(const std::function<void(Inbox&)>& add);

  // GUI side.
  void receive();
  DownloadRowState rowState(std::size_t index) const;
  void joinWorker();

  DownloadView& view_;
  const RunOnGuiThread runOnGuiThread_;
  const DownloadPresenterSettings settings_;
  const std::shared_ptr<DownloadPresenter*> self_;

  // Shared with the worker.
  std::mutex inboxMutex_;
  Inbox inbox_;
  std::unique_ptr<DownloadCancel> cancel_;  // one per download
  std::thread worker_;

  // GUI thread only.
  bool running_ = false;
  bool shutDown_ = false;
  std::optional<std::filesystem::path> lastFolder_;
  std::vector<Row> rows_;
  std::optional<DownloadProgress> progress_;
  DownloadTotals totals_;
};
