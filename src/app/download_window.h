// DownloadWindow: the download window, drawn with Qt; the presenter's
// DownloadView.
//
// A window of its own, owned by the main window (it stays above it and goes
// with it) but not modal, built from downloadForm(): the song table (name,
// size, a progress bar, the state as text), the total progress bar with its
// line, and the buttons "停止" and "打开文件夹". Closing it only hides it.
//
// It only draws and forwards: its buttons come out as signals for the
// DownloadPresenter (see presenter_wiring.h), and the presenter drives it
// through DownloadView, on the GUI thread only.
#pragma once

#include <QWidget>

#include "presenter/download_view.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class DownloadTableModel;

class DownloadWindow : public QWidget, public DownloadView {
  Q_OBJECT

 public:
  // `owner` is the main window, which the folder dialog is modal to.
  explicit DownloadWindow(QWidget* owner);

  // DownloadView
  void startDownloadWindow(const std::vector<Utf8>& names) override;
  void showDownloadWindow() override;
  void updateDownloadWindow(const DownloadUpdate& update) override;
  void downloadEnded() override;
  void setTaskbarProgress(std::optional<double> fraction) override;
  std::optional<std::filesystem::path> askDownloadFolder() override;
  bool openFolder(const std::filesystem::path& folder) override;

  DownloadTableModel* songs() const { return model_; }
  QTableView* songTable() const { return table_; }
  QProgressBar* totalBar() const { return totalBar_; }
  QLabel* totalLine() const { return totalLine_; }
  QPushButton* stopButton() const { return stopButton_; }
  QPushButton* openFolderButton() const { return openFolderButton_; }

 signals:
  void stopClicked();
  void openFolderClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createControls();
  void placeOverOwnerOnce();

  DownloadTableModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QProgressBar* totalBar_ = nullptr;
  QLabel* totalLine_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* openFolderButton_ = nullptr;
  bool placed_ = false;
};
