#include "win32/entry_routine.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "presenter/window_form.h"
#include "win32/main_window.h"
#include "win32/presenter_wiring.h"
#include "win32/wide_text.h"

namespace {

// Messages first, painting included; waiting tasks only when none is left.
int runMessageLoop(MainWindow& window) {
  MSG message;
  for (;;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      if (window.preTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!window.runWaitingTasks()) WaitMessage();
  }
}

int runWindow(RegexObject& regex, const PresenterSettings& settings) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  std::unique_ptr<MainWindow> window = MainWindow::create(GetModuleHandleW(nullptr));
  if (!window) {
    const WindowForm& form = mainWindowForm();
    MessageBoxW(nullptr, toWide(form.cannotCreateMessage).c_str(), toWide(form.title).c_str(),
                MB_OK | MB_ICONERROR);
    return -1;
  }
  // Declared after the window, so destroyed (its worker joined) before it.
  WindowPresenter presenter(*window, regex, window->guiThreadRunner(), settings);
  connectPresenter(*window, presenter);
  window->show();
  runMessageLoop(*window);
  return 0;
}

}  // namespace

int runMainWindow(RegexObject& regex, const PresenterSettings& settings) {
  // ShellExecute may hand an address to a shell extension, and the save
  // dialog hosts some: both want COM set up, single-threaded, on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const int exitCode = runWindow(regex, settings);
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
