#include "app/song_list_model.h"

#include "app/qt_text.h"
#include "presenter/window_form.h"

SongListModel::SongListModel(QObject* parent) : QAbstractTableModel(parent) {
  for (const FormColumn& column : mainWindowForm().columns) headers_ << toQString(column.header);
}

int SongListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SongListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !isCell(index.row(), index.column())) return {};
  switch (role) {
    case Qt::DisplayRole:
      return toQString(
          rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())]);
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
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  if (rows_.empty()) {
    rows_ = std::move(rows);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
  }
  endInsertRows();
}

Text SongListModel::cellText(int row, int column) const {
  if (!isCell(row, column)) return {};
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void SongListModel::deleteAllRows() {
  if (rows_.empty()) return;
  // A removal rather than a reset: a reset would also rebuild the header's
  // sections and lose the column widths.
  beginRemoveRows({}, 0, rowCount() - 1);
  rows_.clear();
  endRemoveRows();
}

bool SongListModel::isCell(int row, int column) const {
  return row >= 0 && static_cast<size_t>(row) < rows_.size() && column >= 0 &&
         column < kColumnCount;
}
