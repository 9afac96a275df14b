// ListMenu: the result list's right-click menu, "c": "复制歌曲名/歌手",
// "复制歌曲地址", "全部清空", then below a separator "打开歌曲地址" and
// "导出列表...". It only shows the items and tells which was chosen; what a
// choice does is the presenter's.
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
  QAction* openAddressAction() const { return openAddress_; }
  QAction* exportListAction() const { return exportList_; }

 private:
  QAction* copyTitleSinger_ = nullptr;
  QAction* copyAddress_ = nullptr;
  QAction* clearAll_ = nullptr;
  QAction* openAddress_ = nullptr;
  QAction* exportList_ = nullptr;
};
