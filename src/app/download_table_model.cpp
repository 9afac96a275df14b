/*
 * Keeps one Row per song and answers Qt's views from it, with display and accessible text both
 * coming from cellText. The progress column also gives its raw share under kProgressRole.
 * startSongs swaps in a fresh set of rows; updateRows rewrites the rows it names through setRow
 * and reports each run of neighbouring rows once through announceRows. Sizes and states are kept
 * as converted QStrings, while names stay Utf8 until cellText converts them.
 */
#include "app/download_table_model.h"

#include <cmath>

#include "app/qt_text.h"
#include "presenter/download_form.h"

DownloadTableModel::DownloadTableModel(QObject* parent) : QAbstractTableModel(parent) {
  for (const DownloadColumn& column : downloadForm().columns) headers_ << toQString(column.header);
}

int DownloadTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DownloadTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant DownloadTableModel::data(const QModelIndex& index, int role) const {
  // An index whose row is past the stored rows gets an empty variant rather than reading past
  // rows_.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    // What a screen reader reads is what the cell shows.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return cellText(index.row(), index.column());
    case kProgressRole:
      // Only the progress column has a share; every other column gives an empty variant for this
      // role.
      if (index.column() != kProgress) return {};
      return rows_[static_cast<std::size_t>(index.row())].progress;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(
          (index.column() == kSize ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant DownloadTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The section is checked against headers_, which was built from downloadForm's columns, so an
  // unknown section never indexes past it.
  if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return headers_[section];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

Qt::ItemFlags DownloadTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DownloadTableModel::startSongs(const std::vector<Utf8>& names,
                                    const DownloadRowState& waiting) {
  // A removal and an insertion rather than a reset, which would rebuild the
  // header's sections and lose the column widths.
  if (!rows_.empty()) {
    // Skipped on an empty model: the range would be 0 to -1.
    beginRemoveRows({}, 0, rowCount() - 1);
    rows_.clear();
    endRemoveRows();
  }
  if (names.empty()) return;
  // Every row starts as the same waiting row, which Qt's strings share, and
  // a name is converted only when it is shown: a long download starts at
  // once.
  Row first;
  setRow(first, waiting);
  beginInsertRows({}, 0, static_cast<int>(names.size()) - 1);
  rows_.assign(names.size(), first);
  // Only the names differ; every other field keeps the shared waiting values.
  for (std::size_t i = 0; i < names.size(); ++i) rows_[i].name = names[i];
  endInsertRows();
}

void DownloadTableModel::updateRows(
    const std::vector<std::pair<std::size_t, DownloadRowState>>& rows) {
  int first = -1;
  int last = -1;
  for (const auto& [index, state] : rows) {
    // A row index past the model is dropped without ending the run being gathered.
    if (index >= rows_.size()) continue;
    setRow(rows_[index], state);
    const int row = static_cast<int>(index);
    // Indices 3, 4, 5, 8 give the runs 3..5 and 8..8, so two notices; out-of-order indices such as
    // 5 then 4 give one notice each.
    if (first >= 0 && row == last + 1) {
      last = row;
      continue;
    }
    if (first >= 0) announceRows(first, last);
    first = last = row;
  }
  // The last run has no later row to close it, so it is announced here.
  if (first >= 0) announceRows(first, last);
}

QString DownloadTableModel::cellText(int row, int column) const {
  if (row < 0 || row >= rowCount()) return {};
  const Row& cells = rows_[static_cast<std::size_t>(row)];
  switch (column) {
    case kName:
      return toQString(cells.name);
    case kSize:
      return cells.size;
    case kProgress:
      return percentText(cells.progress);
    case kState:
      return cells.state;
    default:
      return {};
  }
}

// A number and its sign, as the bar itself would label it: no words.
QString DownloadTableModel::percentText(double progress) {
  // The floor keeps 0.999 at "99%", so 100% shows only at the end; 0.426 gives "42%".
  return QStringLiteral("%1%").arg(static_cast<int>(std::floor(progress * 100)));
}

void DownloadTableModel::setRow(Row& row, const DownloadRowState& state) {
  row.size = toQString(state.size);
  row.progress = state.progress;
  row.state = toQString(state.state);
}

void DownloadTableModel::announceRows(int first, int last) {
  emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}
