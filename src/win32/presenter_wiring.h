// Connects the Win32 windows' events to the presenter's handlers.
#pragma once

class DownloadWindow;
class MainWindow;
class WindowPresenter;

void connectPresenter(MainWindow& window, WindowPresenter& presenter);
// The download window's buttons, to the presenter's downloads.
void connectDownloads(DownloadWindow& window, WindowPresenter& presenter);
