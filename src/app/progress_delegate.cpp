#include "app/progress_delegate.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <cmath>

#include "app/download_table_model.h"

namespace {

// Steps of the bar: fine enough that a large song visibly moves.
constexpr int kBarSteps = 1000;
// Room between the bar and the cell's grid lines, in pixels.
constexpr int kBarMargin = 2;

}  // namespace

void ProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The cell's background and selection as any other cell's, without its text.
  cell.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  const double share = index.data(DownloadTableModel::kProgressRole).toDouble();
  QStyleOptionProgressBar bar;
  bar.palette = option.palette;
  bar.fontMetrics = option.fontMetrics;
  bar.direction = option.direction;
  bar.rect = option.rect.adjusted(kBarMargin, kBarMargin, -kBarMargin, -kBarMargin);
  bar.minimum = 0;
  bar.maximum = kBarSteps;
  bar.progress = static_cast<int>(std::lround(std::fmin(std::fmax(share, 0.0), 1.0) * kBarSteps));
  bar.text = index.data(Qt::DisplayRole).toString();
  bar.textVisible = true;
  bar.textAlignment = Qt::AlignCenter;
  bar.state = option.state | QStyle::State_Horizontal;
  style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}
