// Ties the Qt window to the presenter: the window's signals to the
// presenter's handlers.
#pragma once

#include "presenter/window_presenter.h"

class MainWindow;

// Clicks, the number box's focus, the list's right click and closing reach
// `presenter`; closing shuts it down (its workers, the download's too,
// cancelled and joined) before the window goes. When the presenter downloads,
// the download window's buttons reach its DownloadPresenter. Both must
// outlive the window's event loop.
void connectPresenter(MainWindow& window, WindowPresenter& presenter);
