#include "win32/presenter_wiring.h"

#include "win32/main_window.h"

void connectPresenter(MainWindow& window, WindowPresenter& presenter) {
  WindowPresenter* p = &presenter;
  MainWindow::Events events;
  events.fetchClicked = [p] { p->onFetchClicked(); };
  events.numberBoxFocused = [p] { p->onNumberBoxFocus(); };
  events.listRightClicked = [p] { p->onListRightClick(); };
  events.menuCommand = [p](ListMenuChoice choice) {
    switch (choice) {
      case ListMenuChoice::kCopyTitleSinger: p->onCopyTitleSinger(); break;
      case ListMenuChoice::kCopyAddress: p->onCopyAddress(); break;
      case ListMenuChoice::kClearAll: p->onClearAll(); break;
      case ListMenuChoice::kOpenAddress: p->onOpenAddress(); break;
      case ListMenuChoice::kExportList: p->onExportList(); break;
      case ListMenuChoice::kNone: break;
    }
  };
  events.closing = [p] { p->shutDown(); };
  window.setEvents(std::move(events));
}
