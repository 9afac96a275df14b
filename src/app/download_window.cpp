#include "app/download_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/download_table_model.h"
#include "app/frame_fitter.h"
#include "app/progress_delegate.h"
#include "app/qt_text.h"
#include "common/utf8_path.h"
#include "presenter/download_form.h"
#include "presenter/download_texts.h"

namespace {

// Steps of the total bar.
constexpr int kTotalSteps = 1000;

QSize outerSize() {
  const FormSize size = downloadForm().outerSize;
  return {size.width, size.height};
}

// The user's Music folder, where the folder dialog starts; the home folder
// when the system has none.
QString musicFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  return !music.isEmpty() && QDir(music).exists() ? music : QDir::homePath();
}

}  // namespace

// A window of its own with the main window as its parent: the window manager
// keeps it above its owner, and it closes with it.
DownloadWindow::DownloadWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(toQString(downloadForm().title));
  new FrameFitter(*this, outerSize(), [this](QSize size) { resize(size); });
  createControls();
}

void DownloadWindow::createControls() {
  const DownloadForm& form = downloadForm();
  model_ = new DownloadTableModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("songTable"));
  table_->setModel(model_);
  table_->setItemDelegateForColumn(DownloadTableModel::kProgress, new ProgressDelegate(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the buttons rather than from cell to cell.
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->setCornerButtonEnabled(false);
  QHeaderView* columns = table_->horizontalHeader();
  columns->setHighlightSections(false);
  columns->setSectionsMovable(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (std::size_t column = 0; column < form.columns.size(); ++column) {
    columns->resizeSection(static_cast<int>(column), form.columns[column].width);
  }
  // The state column takes what the window has left, so that a long reason
  // shows and no sideways scroll bar appears.
  columns->setStretchLastSection(true);
  // Fixed row heights keep an update cheap; a bar needs a little more room
  // than a line of text.
  QHeaderView* rows = table_->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(fontMetrics().height() + 6);

  totalBar_ = new QProgressBar(this);
  totalBar_->setObjectName(QStringLiteral("totalBar"));
  totalBar_->setRange(0, kTotalSteps);
  totalBar_->setValue(0);

  totalLine_ = new QLabel(this);
  totalLine_->setObjectName(QStringLiteral("totalLine"));
  totalLine_->setTextFormat(Qt::PlainText);

  // Never default buttons: Enter must not stop a download.
  stopButton_ = new QPushButton(toQString(form.stopButton), this);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  stopButton_->setAutoDefault(false);
  connect(stopButton_, &QPushButton::clicked, this, &DownloadWindow::stopClicked);
  openFolderButton_ = new QPushButton(toQString(form.openFolderButton), this);
  openFolderButton_->setObjectName(QStringLiteral("openFolderButton"));
  openFolderButton_->setAutoDefault(false);
  connect(openFolderButton_, &QPushButton::clicked, this, &DownloadWindow::openFolderClicked);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stopButton_);
  buttons->addWidget(openFolderButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addWidget(totalBar_);
  layout->addWidget(totalLine_);
  layout->addLayout(buttons);
}

void DownloadWindow::startDownloadWindow(const std::vector<Utf8>& names) {
  DownloadRowState waiting;
  waiting.state = waitingState();
  model_->startSongs(names, waiting);
  totalBar_->setValue(0);
  totalLine_->clear();
  stopButton_->setEnabled(true);
  showDownloadWindow();
}

void DownloadWindow::showDownloadWindow() {
  placeOverOwnerOnce();
  show();
  raise();
  activateWindow();
}

void DownloadWindow::updateDownloadWindow(const DownloadUpdate& update) {
  model_->updateRows(update.rows);
  totalBar_->setValue(
      static_cast<int>(std::lround(std::fmin(std::fmax(update.total, 0.0), 1.0) * kTotalSteps)));
  totalLine_->setText(toQString(update.totalLine));
}

void DownloadWindow::downloadEnded() { stopButton_->setEnabled(false); }

// Linux desktops have no common taskbar progress: the window's own total bar
// is all there is.
void DownloadWindow::setTaskbarProgress(std::optional<double>) {}

std::optional<std::filesystem::path> DownloadWindow::askDownloadFolder() {
  // The system's own dialog (a portal's or the desktop's where there is one),
  // modal to the main window. It bears the download window's title: Qt's
  // own dialog would otherwise show an English one.
  const QString folder =
      QFileDialog::getExistingDirectory(parentWidget(), windowTitle(), musicFolder());
  if (folder.isEmpty()) return std::nullopt;
  return pathFromUtf8(folder.toStdString());
}

bool DownloadWindow::openFolder(const std::filesystem::path& folder) {
  return QDesktopServices::openUrl(
      QUrl::fromLocalFile(QString::fromStdString(utf8FromPath(folder))));
}

// The first time it opens, the window sits over the middle of its owner.
void DownloadWindow::placeOverOwnerOnce() {
  if (std::exchange(placed_, true) || !parentWidget()) return;
  const QRect owner = parentWidget()->frameGeometry();
  const QSize outer = outerSize();
  QPoint at(owner.x() + (owner.width() - outer.width()) / 2,
            owner.y() + (owner.height() - outer.height()) / 2);
  // Never past the edges of the owner's screen: the window is larger than
  // its owner.
  if (const QScreen* screen = parentWidget()->screen()) {
    const QRect room = screen->availableGeometry();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - outer.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - outer.height())));
  }
  move(at);
}

// Esc closes (hides) the window, as it would a dialog; the download goes on.
void DownloadWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
