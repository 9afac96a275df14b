/*
 * Fills each window's Events with lambdas that call the presenter's handlers, so the windows
 * forward user actions without knowing the presenter's types.
 */
#include "win32/presenter_wiring.h"

#include "win32/download_window.h"
#include "win32/main_window.h"

void connectPresenter(MainWindow& window, WindowPresenter& presenter) {
  // The lambdas keep only this pointer, so the presenter must outlive the window's events.
  WindowPresenter* p = &presenter;
  MainWindow::Events events;
  events.fetchClicked = [p] { p->onFetchClicked(); };
  events.numberBoxFocused = [p] { p->onNumberBoxFocus(); };
  events.listRightClicked = [p] { p->onListRightClick(); };
  events.closing = [p] { p->shutDown(); };
  window.setEvents(std::move(events));
}

void connectDownloads(DownloadWindow& window, WindowPresenter& presenter) {
  DownloadPresenter* downloads = presenter.downloads();
  // Without downloads, the window keeps whatever events it had.
  if (downloads == nullptr) return;
  DownloadWindow::Events events;
  events.stopClicked = [downloads] { downloads->onStopClicked(); };
  events.openFolderClicked = [downloads] { downloads->onOpenFolderClicked(); };
  window.setEvents(std::move(events));
}
