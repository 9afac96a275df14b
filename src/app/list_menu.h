// ListMenu: the result list's right-click menu, its items and separators as
// mainWindowForm() lists them. It only shows the items and tells which was
// chosen; what a choice does is the presenter's.
#pragma once

#include <QMenu>
#include <vector>

#include "presenter/window_view.h"

class ListMenu : public QMenu {
  Q_OBJECT

 public:
  explicit ListMenu(QWidget* parent);

  // Pops up at `at` (screen coordinates) with the items all enabled or all
  // greyed, and returns once the menu has closed. A greyed item cannot be
  // chosen.
  ListMenuChoice popUp(bool itemsEnabled, QPoint at);

 private:
  struct Item {
    QAction* action;
    ListMenuChoice choice;
  };
  std::vector<Item> items_;
};
