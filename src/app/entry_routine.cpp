/*
 * Opens the main window and runs the program until it closes. If the window cannot be made, an
 * error box is shown and -1 returned. Otherwise the presenter is built on the window, its task
 * runner and its download window, the signals are wired, and the event loop runs.
 */
#include "app/entry_routine.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>
#include <new>

#include "app/download_window.h"
#include "app/main_window.h"
#include "app/presenter_wiring.h"
#include "app/qt_text.h"
#include "presenter/window_form.h"

int runMainWindow(RegexObject& regex, const PresenterSettings& settings) {
  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>();
    window->show();
  } catch (const std::bad_alloc&) {
    window.reset();
  }
  // The window is null when allocation failed, and has no window handle when showing it produced
  // no native window.
  if (!window || !window->windowHandle()) {
    const WindowForm& form = mainWindowForm();
    QMessageBox::critical(nullptr, toQString(form.title), toQString(form.cannotCreateMessage));
    return -1;
  }
  // Declared after the window so that it is destroyed (and its worker joined)
  // while the window still exists.
  WindowPresenter presenter(*window, regex, window->guiThreadRunner(), settings,
                            window->downloadWindow());
  // Wired only once the presenter exists, because the lambdas hold its address.
  connectPresenter(*window, presenter);
  QApplication::exec();
  // The value from exec() is not passed on; a normal close always gives 0.
  return 0;
}
