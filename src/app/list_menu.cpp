#include "app/list_menu.h"

#include "app/qt_text.h"
#include "presenter/window_form.h"

// The title is the menu's name from the program's first form; a popup does
// not show it.
ListMenu::ListMenu(QWidget* parent) : QMenu(QStringLiteral("c"), parent) {
  for (const ListMenuEntry& entry : mainWindowForm().listMenu) {
    if (entry.isSeparator()) {
      addSeparator();
    } else {
      items_.push_back({addAction(toQString(entry.text)), entry.choice});
    }
  }
}

ListMenuChoice ListMenu::popUp(bool itemsEnabled, QPoint at) {
  for (const Item& item : items_) item.action->setEnabled(itemsEnabled);
  const QAction* chosen = exec(at);
  for (const Item& item : items_) {
    if (item.action == chosen) return item.choice;
  }
  return ListMenuChoice::kNone;
}
