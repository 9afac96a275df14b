#include "presenter/window_presenter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/gbk.h"
#include "common/song_address.h"
#include "common/utf8_path.h"
#include "export/atomic_file.h"
#include "presenter/download_form.h"
#include "presenter/status_texts.h"
#include "presenter/window_form.h"
#include "regex/regex_object.h"

namespace {

// Rows taken between two readings of the clock: reading it costs more than
// taking a row.
constexpr std::size_t kRowsPerClockReading = 32;

// However slow the view, a slice takes at least a batch's worth of rows.
// A view whose every call costs a slice or more (a status bar that repaints
// at once, a loaded machine) would otherwise be measured dearer per row as
// the slices shrink, and shrink them further, until the fill crawled.
constexpr std::size_t kFewestRowsPerSlice = kSongBatchSize;

// The song a pending row was made from.
Song songOf(const PendingRow& row) {
  const Text& titleSinger = row.cells[0];
  return {titleSinger.substr(row.titleBytes + 1), titleSinger.substr(0, row.titleBytes),
          row.cells[1]};
}

}  // namespace

WindowPresenter::WindowPresenter(WindowView& view, RegexObject& regex,
                                 RunOnGuiThread runOnGuiThread, PresenterSettings settings,
                                 DownloadView* downloadView)
    : view_(view),
      regex_(regex),
      runOnGuiThread_(std::move(runOnGuiThread)),
      settings_(std::move(settings)),
      downloads_(downloadView ? std::make_unique<DownloadPresenter>(*downloadView, runOnGuiThread_,
                                                                    settings_.download)
                              : nullptr),
      self_(std::make_shared<WindowPresenter*>(this)) {}

WindowPresenter::~WindowPresenter() { shutDown(); }

void WindowPresenter::onFetchClicked() {
  if (fetching_ || shutDown_) return;  // one fetch at a time: g_regex and the list are shared
  joinWorker();                        // the last fetch has shown its outcome: its worker is ending

  view_.setStatusText(fetchingStatus());
  const Text account = view_.numberBoxText();

  outcome_.reset();
  listReplaced_ = false;
  cancel_ = false;
  try {
    worker_ = settings_.startThread(
        [this, account] { fetchPlaylist(account, regex_, settings_.fetch, *this, cancel_); });
  } catch (const std::system_error&) {
    // No worker: say so, and the next click tries again.
    view_.setStatusText(
        closingStatus(view_.numberBoxText(), FetchOutcome::failed(FetchFailure::kCannotStart)));
    return;
  }
  fetching_ = true;
}

void WindowPresenter::onSongs(std::vector<Song> batch) {
  // Rows are made here, off the GUI thread, and each song is freed as soon as
  // its row exists: the two are never all held at once.
  std::vector<PendingRow> rows;
  rows.reserve(batch.size());
  for (Song& song : batch) {
    const std::size_t titleBytes = song.title.size();
    rows.push_back({songRow(std::move(song)), titleBytes});
  }
  batch = {};
  post([rows = std::move(rows)](WindowPresenter& presenter) mutable {
    presenter.receiveRows(std::move(rows));
  });
}

void WindowPresenter::onOutcome(const FetchOutcome& outcome) {
  post([outcome](WindowPresenter& presenter) { presenter.receiveOutcome(outcome); });
}

void WindowPresenter::post(std::function<void(WindowPresenter&)> step) {
  runOnGuiThread_([self = std::weak_ptr(self_), step = std::move(step)] {
    if (const auto presenter = self.lock()) step(**presenter);
  });
}

void WindowPresenter::receiveRows(std::vector<PendingRow> rows) {
  if (!fetching_) return;
  // Rows already waiting mean a slice is on its way, and it takes these too.
  // Otherwise one is posted rather than run here: it then comes after every
  // batch posted meanwhile and takes them all in one insertion, and no turn
  // of the event loop runs two slices.
  const bool sliceOnItsWay = !pending_.empty();
  pending_.push_back(std::move(rows));
  if (!sliceOnItsWay) postSlice();
}

void WindowPresenter::receiveOutcome(const FetchOutcome& outcome) {
  if (!fetching_) return;
  outcome_ = outcome;
  if (pending_.empty()) finish(outcome);  // else the last slice shows it
}

void WindowPresenter::postSlice() {
  post([](WindowPresenter& presenter) { presenter.applySlice(); });
}

void WindowPresenter::applySlice() {
  if (!fetching_) return;
  const auto start = settings_.clock();
  std::vector<SongRow> rows;
  Text lastStatus;
  std::size_t taken = 0;  // rows of pending_.front() in this slice
  // The slice's time goes on taking rows and on the view's showing them;
  // rows stop coming once the two together would fill it.
  // Full once taking rows has used the slice, or once (past the fewest
  // rows) taking and showing the next ones would not fit.
  const auto sliceFull = [&] {
    const auto taking = settings_.clock() - start;
    if (taking >= settings_.sliceLength) return true;
    if (rows.size() < kFewestRowsPerSlice) return false;
    const auto showing = viewCostPerRow_ * static_cast<double>(rows.size() + kRowsPerClockReading);
    return taking + showing >= settings_.sliceLength;
  };
  while (!pending_.empty()) {
    std::vector<PendingRow>& batch = pending_.front();
    const std::size_t end = std::min(batch.size(), taken + kRowsPerClockReading);
    for (; taken < end; ++taken) {
      PendingRow& row = batch[taken];
      if (taken + 1 == end) lastStatus = songStatus(songOf(row));
      rows.push_back(std::move(row.cells));
    }
    if (taken == batch.size()) {
      pending_.pop_front();
      taken = 0;
    }
    if (sliceFull()) break;
  }
  // The rest of a batch cut short waits for the next slice.
  if (taken > 0) pending_.front().erase(pending_.front().begin(), pending_.front().begin() + taken);

  if (!rows.empty()) {
    const auto showingStart = settings_.clock();
    const std::size_t count = rows.size();
    if (!std::exchange(listReplaced_, true)) view_.deleteAllRows();
    view_.appendRows(std::move(rows));
    view_.setStatusText(lastStatus);
    learnViewCost(settings_.clock() - showingStart, count);
  }
  if (!pending_.empty()) {
    postSlice();
  } else if (outcome_) {
    finish(*outcome_);
  }
}

void WindowPresenter::learnViewCost(std::chrono::steady_clock::duration spent, std::size_t rows) {
  // The latest slice says most about the view as it is now: its list grows.
  // A slow call now and then only makes the next slice shorter.
  viewCostPerRow_ = std::chrono::duration_cast<Duration>(spent) / static_cast<double>(rows);
}

void WindowPresenter::finish(const FetchOutcome& outcome) {
  fetching_ = false;
  // A page without songs still replaces the list; an empty page or a failure
  // leaves the user's rows alone.
  if (outcome.kind == FetchOutcome::Kind::kDone && !std::exchange(listReplaced_, true)) {
    view_.deleteAllRows();
  }
  // The number box as it is now: the user may have changed it meanwhile.
  view_.setStatusText(closingStatus(view_.numberBoxText(), outcome));
}

std::vector<ListMenuItem> WindowPresenter::listMenuItems() const {
  const bool hasRows = view_.rowCount() > 0;
  std::vector<ListMenuItem> items;
  for (const ListMenuEntry& entry : mainWindowForm().listMenu) items.push_back({entry, hasRows});
  if (!downloads_) return items;
  items.push_back({ListMenuEntry{}, hasRows});
  const bool running = downloads_->running();
  // A running download is the user's to stop or watch, whatever the list holds.
  for (const ListMenuEntry& entry :
       running ? downloadForm().runningMenu : downloadForm().idleMenu) {
    items.push_back({entry, running || hasRows});
  }
  return items;
}

void WindowPresenter::onListRightClick() {
  if (shutDown_) return;
  const std::vector<ListMenuItem> items = listMenuItems();
  const ListMenuChoice choice = view_.popUpListMenuItems(items);
  // Greyed items, and items not offered now, run nothing.
  const bool offered = std::ranges::any_of(items, [choice](const ListMenuItem& item) {
    return item.enabled && !item.entry.isSeparator() && item.entry.choice == choice;
  });
  if (!offered) return;
  switch (choice) {
    case ListMenuChoice::kCopyTitleSinger:
      onCopyTitleSinger();
      break;
    case ListMenuChoice::kCopyAddress:
      onCopyAddress();
      break;
    case ListMenuChoice::kClearAll:
      onClearAll();
      break;
    case ListMenuChoice::kOpenAddress:
      onOpenAddress();
      break;
    case ListMenuChoice::kExportList:
      onExportList();
      break;
    case ListMenuChoice::kDownloadSelected:
      onDownloadSelected();
      break;
    case ListMenuChoice::kDownloadAll:
      onDownloadAll();
      break;
    case ListMenuChoice::kStopDownload:
      downloads_->onStopClicked();
      break;
    case ListMenuChoice::kShowDownload:
      downloads_->onShowClicked();
      break;
    case ListMenuChoice::kNone:
      break;
  }
}

void WindowPresenter::onDownloadSelected() {
  if (shutDown_ || !downloads_ || downloads_->running()) return;
  const int row = view_.selectedRow();
  if (row < 0) return;
  std::optional<std::filesystem::path> folder = downloads_->lastFolder();
  if (!folder) folder = downloads_->askFolder();
  if (!folder) return;
  // The row as it is once the dialog closes.
  const int chosen = view_.selectedRow();
  if (chosen < 0) return;
  std::vector<DownloadSong> songs = {
      {gbkToUtf8(view_.cellText(chosen, 0)).str(), gbkToUtf8(view_.cellText(chosen, 1)).str()}};
  downloads_->start(std::move(songs), *folder);
}

void WindowPresenter::onDownloadAll() {
  if (shutDown_ || !downloads_ || downloads_->running() || view_.rowCount() == 0) return;
  const std::optional<std::filesystem::path> folder = downloads_->askFolder();
  if (!folder) return;
  // The rows as they are once the dialog closes: a fill may have added some.
  std::vector<DownloadSong> songs;
  for (SongRow& row : allRows()) {
    songs.push_back({gbkToUtf8(row[0]).str(), gbkToUtf8(row[1]).str()});
  }
  downloads_->start(std::move(songs), *folder);
}

void WindowPresenter::onCopyTitleSinger() { copyCell(0); }

void WindowPresenter::onCopyAddress() { copyCell(1); }

void WindowPresenter::copyCell(int column) {
  if (shutDown_) return;
  const int row = view_.selectedRow();
  if (row < 0) return;  // nothing chosen: keep whatever the user had copied
  if (!view_.setClipboardText(view_.cellText(row, column))) return;
  view_.showMessage(copiedMessage(), messageBoxTitle());
}

void WindowPresenter::onClearAll() {
  if (!shutDown_) view_.deleteAllRows();
}

void WindowPresenter::onOpenAddress() {
  if (shutDown_) return;
  const int row = view_.selectedRow();
  if (row < 0) return;
  const std::optional<std::string> url = addressToOpen(view_.cellText(row, 1));
  if (!url) {
    view_.showMessage(addressRefusedMessage(), messageBoxTitle());
  } else if (!view_.openAddress(*url)) {
    view_.showMessage(addressNotOpenedMessage(), messageBoxTitle());
  }
}

void WindowPresenter::onExportList() {
  if (shutDown_ || view_.rowCount() == 0) return;
  const std::optional<ExportTarget> target = view_.askExportTarget();
  if (!target) return;
  // The rows as they are once the dialog closes: a fill may have added some.
  const std::vector<SongRow> rows = allRows();
  // A name the formats know decides; any other keeps the type picked.
  const ExportFormat format =
      formatForFileName(utf8FromPath(target->path.filename())).value_or(target->format);
  // A playlist leaves out songs it cannot hold: the message counts what the
  // file holds.
  const ExportedList list = exportList(rows, format);
  const std::optional<Utf8> failure = writeFileAtomically(target->path, list.text);
  view_.showMessage(failure ? exportFailedMessage(*failure) : exportedMessage(list.songs),
                    messageBoxTitle());
}

std::vector<SongRow> WindowPresenter::allRows() const {
  std::vector<SongRow> rows(static_cast<std::size_t>(view_.rowCount()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < 2; ++column) {
      rows[row][static_cast<std::size_t>(column)] = view_.cellText(static_cast<int>(row), column);
    }
  }
  return rows;
}

void WindowPresenter::onNumberBoxFocus() {
  if (!shutDown_) view_.setNumberBoxText(Text());
}

void WindowPresenter::shutDown() {
  shutDown_ = true;
  if (downloads_) downloads_->shutDown();
  cancel_ = true;
  joinWorker();
  fetching_ = false;
  pending_.clear();
}

void WindowPresenter::joinWorker() {
  if (worker_.joinable()) worker_.join();
}
