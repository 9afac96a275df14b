#include "win32/entry_routine.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "presenter/window_form.h"
#include "win32/download_window.h"
#include "win32/main_window.h"
#include "win32/presenter_wiring.h"
#include "win32/wide_text.h"

namespace {

// Messages first, painting included; waiting tasks only when none is left.
int runMessageLoop(MainWindow& window, DownloadWindow* downloadWindow) {
  MSG message;
  for (;;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      if (window.preTranslate(message)) continue;
      if (downloadWindow != nullptr && downloadWindow->preTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!window.runWaitingTasks()) WaitMessage();
  }
}

int runWindow(RegexObject& regex, const PresenterSettings& settings) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  std::unique_ptr<MainWindow> window = MainWindow::create(GetModuleHandleW(nullptr));
  if (!window) {
    const WindowForm& form = mainWindowForm();
    MessageBoxW(nullptr, toWide(form.cannotCreateMessage).c_str(), toWide(form.title).c_str(),
                MB_OK | MB_ICONERROR);
    return -1;
  }
  // Owned by the main window. Should Windows refuse it, the program runs on
  // without downloads: the list menu then holds its five items alone.
  const std::unique_ptr<DownloadWindow> downloadWindow =
      DownloadWindow::create(GetModuleHandleW(nullptr), window->handle());
  // Declared after the windows, so destroyed (its workers joined) before them.
  WindowPresenter presenter(*window, regex, window->guiThreadRunner(), settings,
                            downloadWindow.get());
  connectPresenter(*window, presenter);
  if (downloadWindow) connectDownloads(*downloadWindow, presenter);
  window->show();
  runMessageLoop(*window, downloadWindow.get());
  return 0;
}

}  // namespace

int runMainWindow(RegexObject& regex, const PresenterSettings& settings) {
  // ShellExecute may hand an address to a shell extension, the save dialog
  // hosts some, and the folder dialog and the taskbar's progress are COM
  // objects: all want COM set up, single-threaded, on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const int exitCode = runWindow(regex, settings);
  if (SUCCEEDED(com)) CoUninitialize();
  return exitCode;
}
