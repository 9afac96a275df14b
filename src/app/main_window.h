// MainWindow: the program's one window, drawn with Qt; the presenter's view.
//
// A fixed-size window centred on the primary screen, with the title label,
// the number label and box, the fetch button, the result list and the status
// bar at fixed client positions, all as mainWindowForm() describes them. Esc
// closes it from any control; Enter and F1 mean nothing at window level.
//
// It only draws and forwards: the user's actions come out as signals for the
// presenter (see presenter_wiring.h), and the presenter drives it through
// WindowView, on the GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>

#include "presenter/gui_task_queue.h"
#include "presenter/window_presenter.h"
#include "presenter/window_view.h"

class QIcon;
class QLabel;
class QPushButton;
class DownloadWindow;
class ListMenu;
class NumberBox;
class SongListModel;
class SongListView;
class StatusBar;

class MainWindow : public QWidget, public WindowView {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The program's icon at every size it is drawn in.
  static QIcon applicationIcon();

  // The presenter's way onto the GUI thread: tasks wait in a GuiTaskQueue, a
  // queued invocation on this window wakes the GUI thread, and the tasks
  // waiting run each time the event loop is idle. Tasks still queued when
  // the window goes are dropped; a worker that calls it must be joined
  // before then.
  RunOnGuiThread guiThreadRunner();

  // WindowView
  Text numberBoxText() const override;
  void setNumberBoxText(const Text& text) override;
  void setStatusText(const Text& text) override;
  int rowCount() const override;
  int selectedRow() const override;
  Text cellText(int row, int column) const override;
  void appendRows(std::vector<SongRow> rows) override;
  void deleteAllRows() override;
  ListMenuChoice popUpListMenu(bool itemsEnabled) override;
  ListMenuChoice popUpListMenuItems(const std::vector<ListMenuItem>& items) override;
  bool openAddress(const std::string& url) override;
  std::optional<ExportTarget> askExportTarget() override;
  bool setClipboardText(const Text& text) override;
  void showMessage(const Text& text, const Text& title) override;

  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* numberLabel() const { return numberLabel_; }
  StatusBar* statusBar() const { return statusBar_; }
  QPushButton* fetchButton() const { return fetchButton_; }
  NumberBox* numberBox() const { return numberBox_; }
  SongListView* songList() const { return songList_; }
  ListMenu* listMenu() const { return listMenu_; }
  // The download window this window owns; hidden until a download starts.
  DownloadWindow* downloadWindow() const { return downloadWindow_; }

 signals:
  // The fetch button was clicked.
  void fetchRequested();
  // The number box gained the keyboard focus.
  void numberBoxFocused();
  // A right click in the result list, after the click has set the selection.
  void listRightClicked();
  // The window is closing.
  void closing();

 private slots:
  void runTasksWhenIdle();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  void centreOnPrimaryScreen();

  GuiTaskQueue guiTasks_;
  QTimer idleTasks_;  // runs the waiting tasks once the event loop is idle
  QLabel* titleLabel_ = nullptr;
  QLabel* numberLabel_ = nullptr;
  StatusBar* statusBar_ = nullptr;
  QPushButton* fetchButton_ = nullptr;
  NumberBox* numberBox_ = nullptr;
  SongListModel* songModel_ = nullptr;
  SongListView* songList_ = nullptr;
  ListMenu* listMenu_ = nullptr;
  DownloadWindow* downloadWindow_ = nullptr;
};
