#include "app/list_menu.h"

ListMenu::ListMenu(QWidget* parent)
    : QMenu(QStringLiteral("c"), parent),
      copyTitleSinger_(addAction(QStringLiteral("复制歌曲名/歌手"))),
      copyAddress_(addAction(QStringLiteral("复制歌曲地址"))),
      clearAll_(addAction(QStringLiteral("全部清空"))) {}

ListMenuChoice ListMenu::popUp(bool itemsEnabled, QPoint at) {
  for (QAction* item : {copyTitleSinger_, copyAddress_, clearAll_}) item->setEnabled(itemsEnabled);
  const QAction* chosen = exec(at);
  if (chosen == copyTitleSinger_) return ListMenuChoice::kCopyTitleSinger;
  if (chosen == copyAddress_) return ListMenuChoice::kCopyAddress;
  if (chosen == clearAll_) return ListMenuChoice::kClearAll;
  return ListMenuChoice::kNone;
}
