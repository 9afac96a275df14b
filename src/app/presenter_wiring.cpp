/*
 * Connects the main window's and the download window's signals to the presenters. Each window
 * signal calls one WindowPresenter handler. The download buttons are connected only when the
 * presenter has a DownloadPresenter.
 */
#include "app/presenter_wiring.h"

#include "app/download_window.h"
#include "app/main_window.h"

void connectPresenter(MainWindow& window, WindowPresenter& presenter) {
  // The lambdas capture the presenter's address. With the window as the context object, the
  // connections go away when the window does.
  WindowPresenter* p = &presenter;
  QObject::connect(&window, &MainWindow::fetchRequested, &window, [p] { p->onFetchClicked(); });
  QObject::connect(&window, &MainWindow::numberBoxFocused, &window, [p] { p->onNumberBoxFocus(); });
  QObject::connect(&window, &MainWindow::listRightClicked, &window, [p] { p->onListRightClick(); });
  QObject::connect(&window, &MainWindow::closing, &window, [p] { p->shutDown(); });

  DownloadPresenter* downloads = presenter.downloads();
  // With no download presenter, the stop and open-folder buttons stay unconnected and do nothing.
  if (!downloads) return;
  DownloadWindow* view = window.downloadWindow();
  QObject::connect(view, &DownloadWindow::stopClicked, view,
                   [downloads] { downloads->onStopClicked(); });
  QObject::connect(view, &DownloadWindow::openFolderClicked, view,
                   [downloads] { downloads->onOpenFolderClicked(); });
}
