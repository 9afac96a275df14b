// ListMenu: the result list's right-click menu. It shows the items it is
// given, separators and greyed items included, and tells which was chosen;
// which items there are and what a choice does is the presenter's.
#pragma once

#include <QMenu>
#include <vector>

#include "presenter/window_view.h"

class ListMenu : public QMenu {
  Q_OBJECT

 public:
  explicit ListMenu(QWidget* parent);

  // Pops up at `at` (screen coordinates) with exactly `items`, in their
  // order, and returns once the menu has closed. A greyed item cannot be
  // chosen.
  ListMenuChoice popUp(const std::vector<ListMenuItem>& items, QPoint at);
  // The items of mainWindowForm().listMenu, all enabled or all greyed.
  ListMenuChoice popUp(bool itemsEnabled, QPoint at);

 private:
  struct Item {
    QAction* action;
    ListMenuChoice choice;
  };
  void setItems(const std::vector<ListMenuItem>& items);

  std::vector<Item> items_;
};
