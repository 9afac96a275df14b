/*
 * Builds the main window from mainWindowForm() and serves the presenter through WindowView. The
 * constructor prepares the idle timer that drains guiTasks_, sets the title and icon, hands sizing
 * to a FrameFitter, and then createControls places every child at its form position. Each
 * WindowView call is passed to one child (the number box, the status bar's first part, the song
 * model or view, the list menu) or to a dialog built and run on the spot. Tasks reach the GUI
 * thread in two steps: the lambda given to guiTasks_ queues a call to runTasksWhenIdle, and that
 * starts the zero-interval timer whose timeout runs the waiting tasks.
 */
#include "app/main_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "app/download_window.h"
#include "app/frame_fitter.h"
#include "app/list_menu.h"
#include "app/number_box.h"
#include "app/qt_text.h"
#include "app/song_list_model.h"
#include "app/song_list_view.h"
#include "app/status_bar.h"
#include "common/utf8_path.h"
#include "presenter/window_form.h"

namespace {

// Copies the form's rectangle into a QRect, left and top first, then width and height.
QRect qRect(const FormRect& rect) { return {rect.left, rect.top, rect.width, rect.height}; }

// The size including the frame, used both by the FrameFitter and for centring.
QSize outerSize() {
  const FormSize size = mainWindowForm().outerSize;
  return {size.width, size.height};
}

}  // namespace

// CustomizeWindowHint turns off the default decorations, so only the title, system menu and close
// button that are named appear, with no minimise or maximise button.
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      // Timers belong to the GUI thread: a queued invocation reaches it from
      // any thread, and is dropped if the window is gone by then. It carries
      // no data of ours, only the slot's name.
      guiTasks_(
          [this] { QMetaObject::invokeMethod(this, "runTasksWhenIdle", Qt::QueuedConnection); }) {
  // A zero-interval timer fires once the event loop has nothing else to do.
  idleTasks_.setSingleShot(true);
  idleTasks_.setInterval(0);
  // The timer is started again whenever runWaiting() returns true, so the tasks that remain wait
  // for later idle passes.
  connect(&idleTasks_, &QTimer::timeout, this, [this] {
    if (guiTasks_.runWaiting()) idleTasks_.start();
  });
  setWindowTitle(toQString(mainWindowForm().title));
  setWindowIcon(applicationIcon());
  // Centred again once the frame has come off the size.
  new FrameFitter(*this, outerSize(), [this](QSize size) {
    setFixedSize(size);
    centreOnPrimaryScreen();
  });
  createControls();
}

MainWindow::~MainWindow() = default;

QIcon MainWindow::applicationIcon() {
  QIcon icon;
  // One PNG from the resources for each listed size, named by its pixel size.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/mernalt-lirvane-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

void MainWindow::createControls() {
  const WindowForm& form = mainWindowForm();
  titleLabel_ = new QLabel(toQString(form.titleLabel.text), this);
  titleLabel_->setObjectName(QStringLiteral("titleLabel"));
  titleLabel_->setGeometry(qRect(form.titleLabel.rect));
  titleLabel_->setTextFormat(Qt::PlainText);
  titleLabel_->setAlignment(Qt::AlignCenter);
  // The label's own palette is copied and only its text colour is changed to red.
  QPalette red = titleLabel_->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  titleLabel_->setPalette(red);

  numberLabel_ = new QLabel(toQString(form.numberLabel.text), this);
  numberLabel_->setObjectName(QStringLiteral("numberLabel"));
  numberLabel_->setGeometry(qRect(form.numberLabel.rect));
  numberLabel_->setTextFormat(Qt::PlainText);
  numberLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette black = numberLabel_->palette();
  black.setColor(QPalette::WindowText, QColor(0, 0, 0));
  numberLabel_->setPalette(black);

  // Placed by resizeEvent, docked to the bottom.
  statusBar_ = new StatusBar(this);
  statusBar_->setObjectName(QStringLiteral("statusBar"));

  // Never a default button, so Enter does not press it.
  fetchButton_ = new QPushButton(toQString(form.fetchButton.text), this);
  fetchButton_->setObjectName(QStringLiteral("fetchButton"));
  fetchButton_->setGeometry(qRect(form.fetchButton.rect));
  fetchButton_->setAutoDefault(false);
  fetchButton_->setDefault(false);
  // The click is passed on unchanged as fetchRequested, which presenter_wiring.cpp connects to the
  // presenter.
  connect(fetchButton_, &QPushButton::clicked, this, &MainWindow::fetchRequested);

  numberBox_ = new NumberBox(this);
  numberBox_->setObjectName(QStringLiteral("numberBox"));
  numberBox_->setGeometry(qRect(form.numberBox.rect));
  QPalette box = numberBox_->palette();
  box.setColor(QPalette::Base, QColor(255, 255, 255));
  box.setColor(QPalette::Text, QColor(0, 0, 0));
  numberBox_->setPalette(box);
  numberBox_->setText(toQString(form.numberBox.text));
  // Puts the cursor at position 0 so the start of the initial text is what shows.
  numberBox_->setCursorPosition(0);
  // The label names the box for screen readers.
  numberLabel_->setBuddy(numberBox_);
  connect(numberBox_, &NumberBox::focusGained, this, &MainWindow::numberBoxFocused);

  songModel_ = new SongListModel(this);
  songList_ = new SongListView(this);
  songList_->setObjectName(QStringLiteral("songList"));
  songList_->setModel(songModel_);
  songList_->setGeometry(qRect(form.songList));
  // Column widths come from the form by index; the form's columns beyond the model's count have no
  // effect here.
  for (std::size_t column = 0; column < form.columns.size(); ++column) {
    songList_->horizontalHeader()->resizeSection(static_cast<int>(column),
                                                 form.columns[column].width);
  }

  listMenu_ = new ListMenu(this);
  connect(songList_, &SongListView::rightClicked, this, &MainWindow::listRightClicked);

  // Made with this window as its owner, so it stays above this window and is destroyed with it.
  downloadWindow_ = new DownloadWindow(this);
  downloadWindow_->setObjectName(QStringLiteral("downloadWindow"));

  // Tab cycles from the list to the box, then to the button, then back to the list, and the list
  // starts with the focus.
  setTabOrder(songList_, numberBox_);
  setTabOrder(numberBox_, fetchButton_);
  setTabOrder(fetchButton_, songList_);
  songList_->setFocus();
}

// Centres by the form's outer size rather than the current geometry, because move() places the
// frame's corner. For example, a 1920x1080 screen at the origin and an outer size of 400x300 give
// move(760, 390).
void MainWindow::centreOnPrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the window keeps wherever the system put it.
  if (!screen) return;
  const QRect full = screen->geometry();
  const QSize outer = outerSize();
  move(full.x() + (full.width() - outer.width()) / 2,
       full.y() + (full.height() - outer.height()) / 2);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is masked out; Shift+Esc or Ctrl+Esc do not close the window.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    close();
    return;
  }
  // Enter, F1 and every other key have no meaning for the window.
  event->ignore();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The presenter's shutDown is connected here with a direct connection, so it runs before the
  // close is accepted.
  emit closing();
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Docks the bar to the full width at the bottom at its preferred height. For example, a height
  // of 300 and a bar of 22 put it at y 278.
  const int barHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);
}


// Reached through the queued call. start() on a timer that is already running only restarts it.
void MainWindow::runTasksWhenIdle() { idleTasks_.start(); }

RunOnGuiThread MainWindow::guiThreadRunner() {
  // The runner keeps only the queue's address and passes each task to post().
  return [tasks = &guiTasks_](std::function<void()> task) { tasks->post(std::move(task)); };
}

Text MainWindow::numberBoxText() const { return toText(numberBox_->text()); }

void MainWindow::setNumberBoxText(const Text& text) { numberBox_->setText(toQString(text)); }

void MainWindow::setStatusText(const Text& text) { statusBar_->setPartText(0, toQString(text)); }

int MainWindow::rowCount() const { return songModel_->rowCount(); }

int MainWindow::selectedRow() const { return songList_->selectedRow(); }

Text MainWindow::cellText(int row, int column) const { return songModel_->cellText(row, column); }

void MainWindow::appendRows(std::vector<SongRow> rows) { songModel_->appendRows(std::move(rows)); }

void MainWindow::deleteAllRows() { songModel_->deleteAllRows(); }

// The menu opens offset from the cursor on both axes. With an offset of 2, a cursor at (500, 400)
// opens it at (502, 402).
ListMenuChoice MainWindow::popUpListMenu(bool itemsEnabled) {
  const int offset = mainWindowForm().listMenuOffset;
  return listMenu_->popUp(itemsEnabled, QCursor::pos() + QPoint(offset, offset));
}

ListMenuChoice MainWindow::popUpListMenuItems(const std::vector<ListMenuItem>& items) {
  const int offset = mainWindowForm().listMenuOffset;
  return listMenu_->popUp(items, QCursor::pos() + QPoint(offset, offset));
}

bool MainWindow::openAddress(const std::string& url) {
  // Strict parsing marks a badly encoded address as invalid, so false is returned without asking
  // the desktop to open anything; false also comes back when openUrl fails.
  const QUrl address = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
  return address.isValid() && QDesktopServices::openUrl(address);
}

namespace {

// Matches the filter text exactly, and falls back to the form's initial type when no type has that
// filter.
const ExportFileType& exportTypeOf(const QString& filter) {
  const ExportDialogForm& form = mainWindowForm().exportDialog;
  for (const ExportFileType& type : form.types) {
    if (filter == toQString(type.filter)) return type;
  }
  return form.types[form.initialType];
}

// Documents is used only when Qt reports one and it exists; any other case ends at the home
// folder.
QString startFolder(UserFolder folder) {
  switch (folder) {
    case UserFolder::kDocuments: {
      const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      if (!documents.isEmpty() && QDir(documents).exists()) return documents;
      break;
    }
  }
  return QDir::homePath();
}

}  // namespace

std::optional<ExportTarget> MainWindow::askExportTarget() {
  const ExportDialogForm& form = mainWindowForm().exportDialog;
  QFileDialog dialog(this, toQString(form.title), startFolder(form.startFolder));
  // Qt's own dialog behaves the same on every desktop: the type list, the
  // suffix it adds and the overwrite question do not depend on a portal.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Blocks only this window while the dialog is open, not the whole program.
  dialog.setWindowModality(Qt::WindowModal);
  QStringList filters;
  for (const ExportFileType& type : form.types) filters << toQString(type.filter);
  dialog.setNameFilters(filters);
  const ExportFileType& initial = form.types[form.initialType];
  dialog.selectNameFilter(toQString(initial.filter));
  // The first default suffix belongs to the initial type; the lambda below keeps it in step with
  // the type the user picks.
  dialog.setDefaultSuffix(QString::fromStdString(initial.suffix));
  // A name typed without an extension gets the one of the type shown; Qt
  // swaps an extension already typed when the user picks another type.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(QString::fromStdString(exportTypeOf(filter).suffix));
  });
  dialog.selectFile(toQString(form.suggestedName));

  // Cancel, or an accept with no file, gives no target.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // The format comes from the filter selected when the dialog was accepted, not from the file's
  // extension.
  return ExportTarget{pathFromUtf8(chosen.front().toStdString()),
                      exportTypeOf(dialog.selectedNameFilter()).format};
}

bool MainWindow::setClipboardText(const Text& text) {
  const QString shown = toQString(text);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(shown);
  // Reading back is the only way to learn whether the clipboard took it.
  return clipboard->text() == shown;
}

void MainWindow::showMessage(const Text& text, const Text& title) {
  // No owner: the box is modal to the whole program.
  QMessageBox box(QMessageBox::NoIcon, toQString(title), toQString(text), QMessageBox::Ok);
  // Plain text, so anything in the message that looks like markup is shown as it is.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
