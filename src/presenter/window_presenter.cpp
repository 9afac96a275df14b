#include "presenter/window_presenter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/utf8_path.h"
#include "export/atomic_file.h"
#include "presenter/fetch_inbox.h"
#include "presenter/song_address.h"
#include "presenter/status_texts.h"
#include "regex/regex_object.h"

namespace {

// Rows taken between two readings of the clock: reading it costs more than
// taking a row.
constexpr std::size_t kRowsPerClockReading = 32;

}  // namespace

WindowPresenter::WindowPresenter(WindowView& view, RegexObject& regex,
                                 RunOnGuiThread runOnGuiThread, PresenterSettings settings)
    : view_(view),
      regex_(regex),
      runOnGuiThread_(std::move(runOnGuiThread)),
      settings_(std::move(settings)),
      self_(std::make_shared<WindowPresenter*>(this)) {}

WindowPresenter::~WindowPresenter() { shutDown(); }

void WindowPresenter::onFetchClicked() {
  if (fetching_ || shutDown_) return;  // one fetch at a time: g_regex and the list are shared
  joinWorker();                        // the last fetch has shown its outcome: its worker is ending

  view_.setStatusText(fetchingStatus());
  const Text account = view_.numberBoxText();

  std::weak_ptr<WindowPresenter*> self = self_;
  auto inbox = std::make_shared<FetchInbox>([run = runOnGuiThread_, self] {
    run([self] {
      if (const auto presenter = self.lock()) (*presenter)->takeDelivery();
    });
  });
  inbox_ = inbox;
  pending_.clear();
  pendingFront_ = 0;
  outcome_.reset();
  listReplaced_ = false;
  cancel_ = false;
  try {
    worker_ = settings_.startThread([this, inbox, account] {
      fetchPlaylist(account, regex_, settings_.fetch, *inbox, cancel_);
    });
  } catch (const std::system_error&) {
    // No worker: say so, and the next click tries again.
    inbox_.reset();
    view_.setStatusText(
        closingStatus(view_.numberBoxText(), FetchOutcome::failed(FetchFailure::kCannotStart)));
    return;
  }
  fetching_ = true;
}

void WindowPresenter::takeDelivery() {
  if (!fetching_ || !inbox_) return;
  FetchInbox::Delivery delivery = inbox_->collect();
  for (std::vector<PendingRow>& batch : delivery.batches) pending_.push_back(std::move(batch));
  if (delivery.outcome) outcome_ = delivery.outcome;
  // A slice already on its way applies what just came; running one here too
  // would put two slices between the same two turns of the event loop.
  if (!sliceScheduled_) applySlice();
}

void WindowPresenter::scheduleSlice() {
  sliceScheduled_ = true;
  std::weak_ptr<WindowPresenter*> self = self_;
  runOnGuiThread_([self] {
    const auto presenter = self.lock();
    if (!presenter) return;
    (*presenter)->sliceScheduled_ = false;
    (*presenter)->applySlice();
  });
}

void WindowPresenter::applySlice() {
  if (!fetching_) return;
  const auto start = settings_.clock();
  std::vector<SongRow> rows;
  Text lastStatus;
  while (!pending_.empty()) {
    std::vector<PendingRow>& batch = pending_.front();
    const std::size_t end = std::min(batch.size(), pendingFront_ + kRowsPerClockReading);
    for (; pendingFront_ < end; ++pendingFront_) {
      PendingRow& row = batch[pendingFront_];
      if (pendingFront_ + 1 == end) lastStatus = songStatus(songOf(row));
      rows.push_back(std::move(row.cells));
    }
    if (pendingFront_ == batch.size()) {
      pending_.pop_front();
      pendingFront_ = 0;
    }
    if (settings_.clock() - start >= settings_.sliceLength) break;
  }

  if (!rows.empty()) {
    if (!std::exchange(listReplaced_, true)) view_.deleteAllRows();
    view_.appendRows(std::move(rows));
    view_.setStatusText(lastStatus);
  }
  if (!pending_.empty()) {
    scheduleSlice();
  } else if (outcome_) {
    finish(*outcome_);
  }
}

void WindowPresenter::finish(const FetchOutcome& outcome) {
  fetching_ = false;
  inbox_.reset();
  // A page without songs still replaces the list; an empty page or a failure
  // leaves the user's rows alone.
  if (outcome.kind == FetchOutcome::Kind::kDone && !std::exchange(listReplaced_, true)) {
    view_.deleteAllRows();
  }
  // The number box as it is now: the user may have changed it meanwhile.
  view_.setStatusText(closingStatus(view_.numberBoxText(), outcome));
}

void WindowPresenter::onListRightClick() {
  if (shutDown_) return;
  const bool hasRows = view_.rowCount() > 0;
  const ListMenuChoice choice = view_.popUpListMenu(hasRows);
  if (!hasRows) return;  // greyed items run nothing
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
    case ListMenuChoice::kNone:
      break;
  }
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
  const std::optional<std::string> failure = writeFileAtomically(target->path, list.text);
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
  cancel_ = true;
  joinWorker();
  fetching_ = false;
  inbox_.reset();
  pending_.clear();
}

void WindowPresenter::joinWorker() {
  if (worker_.joinable()) worker_.join();
}
