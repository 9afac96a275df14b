#include "win32/list_menu.h"

#include "win32/wide_text.h"

// Each item's identifier is its position in the menu plus one:
// TrackPopupMenu returns 0 when nothing was chosen.
ListMenuChoice popUpMenuAt(HWND owner, const std::vector<ListMenuItem>& items, POINT at) {
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return ListMenuChoice::kNone;
  for (std::size_t position = 0; position < items.size(); ++position) {
    const ListMenuItem& item = items[position];
    if (item.entry.isSeparator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), position + 1,
                  toWide(item.entry.text).c_str());
    }
  }
  // A popup closes on a click elsewhere only while its owner is in front.
  SetForegroundWindow(owner);
  const auto chosen = static_cast<std::size_t>(TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
      at.y, 0, owner, nullptr));
  DestroyMenu(menu);
  // The system returns no greyed item; the check keeps that the presenter's rule too.
  if (chosen < 1 || chosen > items.size() || !items[chosen - 1].enabled)
    return ListMenuChoice::kNone;
  return items[chosen - 1].entry.choice;
}
