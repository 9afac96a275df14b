#include "app/list_menu.h"

ListMenu::ListMenu(QWidget* parent) : QMenu(QStringLiteral("c"), parent) {
  copyTitleSinger_ = addAction(QStringLiteral("复制歌曲名/歌手"));
  copyAddress_ = addAction(QStringLiteral("复制歌曲地址"));
  clearAll_ = addAction(QStringLiteral("全部清空"));
  addSeparator();
  openAddress_ = addAction(QStringLiteral("打开歌曲地址"));
  exportList_ = addAction(QStringLiteral("导出列表..."));
}

ListMenuChoice ListMenu::popUp(bool itemsEnabled, QPoint at) {
  for (QAction* item : {copyTitleSinger_, copyAddress_, clearAll_, openAddress_, exportList_}) {
    item->setEnabled(itemsEnabled);
  }
  const QAction* chosen = exec(at);
  if (chosen == copyTitleSinger_) return ListMenuChoice::kCopyTitleSinger;
  if (chosen == copyAddress_) return ListMenuChoice::kCopyAddress;
  if (chosen == clearAll_) return ListMenuChoice::kClearAll;
  if (chosen == openAddress_) return ListMenuChoice::kOpenAddress;
  if (chosen == exportList_) return ListMenuChoice::kExportList;
  return ListMenuChoice::kNone;
}
