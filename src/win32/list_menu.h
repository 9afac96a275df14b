// The list menu as a Win32 popup: exactly the items the presenter gives, in
// their order, separators included and greyed items greyed.
#pragma once

#include <windows.h>

#include <vector>

#include "presenter/window_view.h"

// Pops `items` up at `at` (screen coordinates) for `owner` and returns once
// the menu has closed: the choice of the item picked, kNone when nothing (or
// a greyed item) was.
ListMenuChoice popUpMenuAt(HWND owner, const std::vector<ListMenuItem>& items, POINT at);
