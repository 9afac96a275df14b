// Connects the Win32 window's events to the presenter's handlers.
#pragma once

class MainWindow;
class WindowPresenter;

void connectPresenter(MainWindow& window, WindowPresenter& presenter);
