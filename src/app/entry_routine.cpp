#include "app/entry_routine.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>
#include <new>

#include "app/main_window.h"
#include "app/presenter_wiring.h"

int runMainWindow(RegexObject& regex, const PresenterSettings& settings) {
  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>();
    window->show();
  } catch (const std::bad_alloc&) {
    window.reset();
  }
  if (!window || !window->windowHandle()) {
    QMessageBox::critical(nullptr, QStringLiteral("Mernalt Lirvane"),
                          QStringLiteral("无法创建主窗口。"));
    return -1;
  }
  // Declared after the window so that it is destroyed (and its worker joined)
  // while the window still exists.
  WindowPresenter presenter(*window, regex, window->guiThreadRunner(), settings);
  connectPresenter(*window, presenter);
  QApplication::exec();
  return 0;
}
