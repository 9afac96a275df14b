// DownloadTableModel: the download window's rows, one per song, in the four
// columns downloadForm() lists: name, size, progress and state.
//
// Every cell's display text is what it shows, the progress cell's being its
// percent ("42%"), so that a screen reader reads each cell as it is drawn;
// the progress cell also gives its share (0 to 1) for the bar the delegate
// paints. An update touches only the rows it names.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "presenter/download_view.h"

class DownloadTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kName, kSize, kProgress, kState, kColumnCount };
  // The progress cell's share, a double from 0 to 1.
  static constexpr int kProgressRole = Qt::UserRole;

  explicit DownloadTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // A new download: its songs replace the rows, each waiting at 0.
  void startSongs(const std::vector<Utf8>& names, const DownloadRowState& waiting);
  // Redraws the rows given (in row order, as the presenter hands them):
  // one change notice per run of neighbouring rows.
  void updateRows(const std::vector<std::pair<std::size_t, DownloadRowState>>& rows);

  // The text a cell shows; "" for a missing cell.
  QString cellText(int row, int column) const;

 private:
  struct Row {
    Utf8 name;
    QString size;
    double progress = 0;
    QString state;
  };
  static QString percentText(double progress);
  void setRow(Row& row, const DownloadRowState& state);
  void announceRows(int first, int last);

  std::vector<Row> rows_;
  QStringList headers_;
};
