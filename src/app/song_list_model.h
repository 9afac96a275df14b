// SongListModel: the rows of the result list, two GBK cells per row.
//
// Rows live in the batches they came in, never moved again, so that adding
// thousands costs the same whatever the list holds. Removed rows are freed a
// share at a time from the event loop: freeing a hundred thousand rows at
// once would hold the window still for a frame or more.
// Cells keep the exact Text they were given; conversion for display happens
// only for the cells that are painted.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "common/text.h"
#include "presenter/window_view.h"

class SongListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 2;

  explicit SongListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Adds the rows after the last, announced to the views in one insertion.
  void appendRows(std::vector<SongRow> rows);
  // A missing row or column reads as "".
  Text cellText(int row, int column) const;
  void deleteAllRows();

 private:
  bool isCell(int row, int column) const;
  const SongRow& row(int index) const;
  void freeSomeRemovedRows();

  std::vector<std::vector<SongRow>> batches_;
  std::vector<int> batchStarts_;  // the first row of each batch
  int rowCount_ = 0;
  // Batches removed from the list and not yet freed.
  std::vector<std::vector<SongRow>> removed_;
  QStringList headers_;
};
