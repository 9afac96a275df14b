#include "app/list_menu.h"

#include "app/qt_text.h"
#include "presenter/window_form.h"

// The title is the menu's name from the program's first form; a popup does
// not show it.
ListMenu::ListMenu(QWidget* parent) : QMenu(QStringLiteral("c"), parent) {}

ListMenuChoice ListMenu::popUp(const std::vector<ListMenuItem>& items, QPoint at) {
  setItems(items);
  const QAction* chosen = exec(at);
  for (const Item& item : items_) {
    if (item.action == chosen && item.action->isEnabled()) return item.choice;
  }
  return ListMenuChoice::kNone;
}

ListMenuChoice ListMenu::popUp(bool itemsEnabled, QPoint at) {
  std::vector<ListMenuItem> items;
  for (const ListMenuEntry& entry : mainWindowForm().listMenu)
    items.push_back({entry, itemsEnabled});
  return popUp(items, at);
}

// The menu is rebuilt for each popup: the items change with the download.
void ListMenu::setItems(const std::vector<ListMenuItem>& items) {
  clear();
  items_.clear();
  for (const ListMenuItem& item : items) {
    if (item.entry.isSeparator()) {
      addSeparator();
      continue;
    }
    QAction* action = addAction(toQString(item.entry.text));
    action->setEnabled(item.enabled);
    items_.push_back({action, item.entry.choice});
  }
}
