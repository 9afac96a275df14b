// ProgressDelegate: draws a cell as the style's own progress bar, filled to
// the cell's share (DownloadTableModel::kProgressRole) and labelled with its
// display text, so that the bar looks like every other progress bar of the
// desktop while the model keeps the text a screen reader reads.
#pragma once

#include <QStyledItemDelegate>

class ProgressDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};
