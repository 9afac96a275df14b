// WindowPresenter: what the main window does, whatever toolkit draws it.
//
// It owns the window's behaviour: the fetch worker (one fetch at a time),
// every status text, the rows a fetch adds, the list menu's commands (copy,
// clear, open an address, export the list, and with a DownloadView the
// downloads through a DownloadPresenter) and the number box's emptying on
// focus. A front end forwards its events to the
// handlers below and implements WindowView; for threads it gives one thing,
// RunOnGuiThread.
//
// Threads: construct, call and destroy on the GUI thread. The worker makes
// each batch's rows and posts them through RunOnGuiThread, and never waits
// for the GUI thread; the GUI thread applies them in slices of at most
// sliceLength, the view's own work on them included (as measured on the
// slices before), each slice's rows in one insertion followed by the status of
// its last song, and returns to its event loop between slices so the window
// keeps repainting and taking input while a long list fills.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/song_row.h"
#include "playlist/playlist_fetch.h"
#include "presenter/download_presenter.h"
#include "presenter/run_on_gui_thread.h"
#include "presenter/window_view.h"

class RegexObject;

struct PresenterSettings {
  FetchSettings fetch;
  // Longest stretch the GUI thread spends adding rows before it returns to
  // its event loop.
  std::chrono::microseconds sliceLength{8000};
  // The clock slices are measured by; tests bring their own.
  std::function<std::chrono::steady_clock::time_point()> clock = [] {
    return std::chrono::steady_clock::now();
  };
  // Starts the fetch worker; throws std::system_error when the system has no
  // thread to give, as std::thread does. Tests bring one that fails.
  std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> body) {
    return std::thread(std::move(body));
  };
  // The downloads started from the list menu.
  DownloadPresenterSettings download;
};

// A song as the list will show it, made on the worker's thread so that the
// GUI thread only moves it into the list. The title's length lets the status
// line take the row apart again.
struct PendingRow {
  SongRow cells;  // title + "-" + singer, address
  std::size_t titleBytes = 0;
};

// The FetchObserver side runs on the worker; it touches nothing but
// runOnGuiThread_ and self_, which never change.
class WindowPresenter : private FetchObserver {
 public:
  // `view` and `regex` must outlive the presenter; the worker uses `regex`
  // alone while a fetch runs.
  // With a `downloadView` (which must outlive it too) the list menu also
  // downloads; without one it holds its five items alone.
  WindowPresenter(WindowView& view, RegexObject& regex, RunOnGuiThread runOnGuiThread,
                  PresenterSettings settings = {}, DownloadView* downloadView = nullptr);
  ~WindowPresenter() override;  // shutDown()

  // Owns a thread and hands out its own address to queued tasks.
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // 按钮1 clicked: status "获取中..", the number box is read and a worker
  // fetches for it. Ignored while a fetch is under way (until its closing
  // status is shown).
  void onFetchClicked();

  // A right click in the list: the menu pops up, its items greyed while the
  // list is empty, and the chosen command runs. Below a second separator it
  // offers "下载选中歌曲" and "全部下载...", or while a download runs
  // "停止下载" and "显示下载" (those two enabled even with the list empty).
  void onListRightClick();
  // The menu as it pops up now (see onListRightClick).
  std::vector<ListMenuItem> listMenuItems() const;
  // The selected row into the folder last used (the first time, the folder
  // dialog asks). With no row selected, or while a download runs, nothing
  // happens.
  void onDownloadSelected();
  // Asks for a folder, every time, and downloads every row into it.
  void onDownloadAll();
  // Put the selected row's column 0 ("title-singer") or column 1 (address)
  // on the clipboard and confirm with "复制成功!!". With no row selected, or
  // when the clipboard does not take the text, the clipboard is left as it
  // was and no box appears.
  void onCopyTitleSinger();
  void onCopyAddress();
  // Empties the list. During a fill the songs still to come are added to the
  // emptied list, each row whole.
  void onClearAll();
  // Hands the selected row's address to the system when it is an http or
  // https address (see addressToOpen), else says in a box that it is not
  // opened; a box also tells when the system could not open it. With no row
  // selected nothing happens.
  void onOpenAddress();
  // Asks where to save the list, writes every row there at once (the file is
  // whole or untouched) and says in a box how it went. An empty list saves
  // nothing.
  void onExportList();
  // The number box gained the focus: it is emptied for a new number.
  void onNumberBoxFocus();

  // The window is closing: a running fetch is cancelled and its worker joined
  // (promptly, also during a hung transfer). The view is not touched again:
  // every handler called afterwards does nothing.
  void shutDown();

  // True from a click that started a fetch until its closing status is shown.
  bool fetching() const { return fetching_; }

  // The downloads, for the download window's buttons; null without a
  // download view.
  DownloadPresenter* downloads() { return downloads_.get(); }

 private:
  // Worker side: a batch's rows, then the outcome, each posted as a task.
  void onSongs(std::vector<Song> batch) override;
  void onOutcome(const FetchOutcome& outcome) override;
  // Runs `step` on the GUI thread, unless the presenter is gone by then.
  void post(std::function<void(WindowPresenter&)> step);

  // GUI side.
  void receiveRows(std::vector<PendingRow> rows);
  void receiveOutcome(const FetchOutcome& outcome);
  void postSlice();
  void applySlice();
  void learnViewCost(std::chrono::steady_clock::duration spent, std::size_t rows);
  void finish(const FetchOutcome& outcome);
  void copyCell(int column);
  std::vector<SongRow> allRows() const;
  void joinWorker();

  WindowView& view_;
  RegexObject& regex_;
  const RunOnGuiThread runOnGuiThread_;
  const PresenterSettings settings_;
  const std::unique_ptr<DownloadPresenter> downloads_;  // null without a download view
  // Queued tasks reach the presenter only while this lives.
  const std::shared_ptr<WindowPresenter*> self_;

  // Shared with the worker.
  std::atomic<bool> cancel_{false};
  std::thread worker_;

  // GUI thread only.
  bool fetching_ = false;
  bool shutDown_ = false;
  bool listReplaced_ = false;  // this fetch has emptied the list for its songs
  // Rows posted but not yet shown. While any wait, a slice is on its way.
  std::deque<std::vector<PendingRow>> pending_;
  std::optional<FetchOutcome> outcome_;  // once posted, shown after the last slice
  // What the view takes to show one row (insertion and status), as the
  // slices so far measured it. Until one has, a guess on the dear side keeps
  // the first slice short.
  using Duration = std::chrono::duration<double, std::micro>;
  Duration viewCostPerRow_{1.0};
};
