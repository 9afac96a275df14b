// ListMenu: the result list's right-click menu, "c", with its three items
// "复制歌曲名/歌手", "复制歌曲地址" and "全部清空". It only shows the items and
// tells which was chosen; what a choice does is the presenter's.
#pragma once

#include <QMenu>

#include "presenter/window_view.h"

class ListMenu : public QMenu {
  Q_OBJECT

 public:
  explicit ListMenu(QWidget* parent);

  // Pops up at `at` (screen coordinates) with the items all enabled or all
  // greyed, and returns once the menu has closed. A greyed item cannot be
  // chosen.
  ListMenuChoice popUp(bool itemsEnabled, QPoint at);

  QAction* copyTitleSingerAction() const { return copyTitleSinger_; }
  QAction* copyAddressAction() const { return copyAddress_; }
  QAction* clearAllAction() const { return clearAll_; }

 private:
  QAction* copyTitleSinger_;
  QAction* copyAddress_;
  QAction* clearAll_;
};
