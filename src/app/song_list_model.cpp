/*
 * Serves result rows to Qt views from append-only batches. appendRows stores each batch with its
 * first row number, row() finds a row's batch by binary search over those starts, and data()
 * converts only the cell asked for. deleteAllRows moves every batch into removed_ and starts
 * freeSomeRemovedRows, which frees a slice per event-loop turn and schedules itself again with
 * zero-delay timers until removed_ is empty.
 */
#include "app/song_list_model.h"

#include <QTimer>
#include <algorithm>

#include "app/qt_text.h"
#include "presenter/window_form.h"

SongListModel::SongListModel(QObject* parent) : QAbstractTableModel(parent) {
  // Headers come from the window form's columns in its order, and headerData answers only for
  // sections inside this list.
  for (const FormColumn& column : mainWindowForm().columns) headers_ << toQString(column.header);
}

int SongListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCount_;
}

int SongListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !isCell(index.row(), index.column())) return {};
  switch (role) {
    case Qt::DisplayRole:
      return toQString(row(index.row())[static_cast<size_t>(index.column())]);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant SongListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  switch (role) {
    // Screen readers name a column header by its accessible text; it is the
    // visible caption, stated outright rather than left to Qt's fallback.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return section >= 0 && section < headers_.size() ? headers_[section] : QVariant();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

Qt::ItemFlags SongListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void SongListModel::appendRows(std::vector<SongRow> rows) {
  if (rows.empty()) return;
  // Example: with 5 rows and 3 new ones, the views hear of rows 5 to 7, batchStarts_ gains 5 and
  // rowCount_ becomes 8.
  const int first = rowCount_;
  const int count = static_cast<int>(rows.size());
  beginInsertRows({}, first, first + count - 1);
  batchStarts_.push_back(first);
  batches_.push_back(std::move(rows));
  rowCount_ += count;
  endInsertRows();
}

Text SongListModel::cellText(int row, int column) const {
  if (!isCell(row, column)) return {};
  return this->row(row)[static_cast<size_t>(column)];
}

void SongListModel::deleteAllRows() {
  if (rowCount_ == 0) return;
  // A removal rather than a reset: a reset would also rebuild the header's
  // sections and lose the column widths.
  beginRemoveRows({}, 0, rowCount_ - 1);
  // While removed_ still holds batches a timer is already pending, so only the first removal since
  // the last full free starts one; a second timer would double the freeing each turn.
  const bool freeingAlready = !removed_.empty();
  std::move(batches_.begin(), batches_.end(), std::back_inserter(removed_));
  batches_.clear();
  batchStarts_.clear();
  rowCount_ = 0;
  endRemoveRows();
  if (!freeingAlready) QTimer::singleShot(0, this, &SongListModel::freeSomeRemovedRows);
}

void SongListModel::freeSomeRemovedRows() {
  // About a millisecond's freeing a turn of the event loop.
  constexpr std::size_t kRowsATurn = 8192;
  std::size_t freed = 0;
  while (!removed_.empty() && freed < kRowsATurn) {
    std::vector<SongRow>& batch = removed_.back();
    const std::size_t take = std::min(batch.size(), kRowsATurn - freed);
    // Shrinking from the back destroys rows without moving those that remain.
    batch.resize(batch.size() - take);
    freed += take;
    if (batch.empty()) removed_.pop_back();
  }
  if (!removed_.empty()) QTimer::singleShot(0, this, &SongListModel::freeSomeRemovedRows);
}

const SongRow& SongListModel::row(int index) const {
  // The last batch that starts at or before the row holds it.
  const auto next = std::upper_bound(batchStarts_.begin(), batchStarts_.end(), index);
  // Example: starts {0, 100, 250} and row 120. upper_bound lands on 250, so the batch is 1 and the
  // row inside it is 20. Callers check the row with isCell first, since a row outside 0 to
  // rowCount_ - 1 would index past the batches.
  const auto batch = static_cast<std::size_t>(next - batchStarts_.begin() - 1);
  return batches_[batch][static_cast<std::size_t>(index - batchStarts_[batch])];
}

bool SongListModel::isCell(int row, int column) const {
  return row >= 0 && row < rowCount_ && column >= 0 && column < kColumnCount;
}
