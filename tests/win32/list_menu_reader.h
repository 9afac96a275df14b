// How the window test reads the list menu while it is up. Wine reads no menu
// of another process, so the test program (window_under_test) answers from
// inside: a message-only window of this class, sent kReadMenu, reads the
// popup's menu and writes one line per item into a buffer in its own memory.
#pragma once

#include <windows.h>

#include <cstddef>

namespace list_menu_reader {

inline constexpr wchar_t kWindowClass[] = L"LirvaneListMenuReader";

// wParam: the popup menu's window (class "#32768"); lParam: kCapacity
// wchar_t in the program's memory. Each line is '-' for a separator, else
// '+' (enabled) or '~' (greyed) followed by the item's text, then '\n'.
// Returns the number of items; -1 when the window holds no menu.
inline constexpr UINT kReadMenu = WM_APP + 1;
inline constexpr std::size_t kCapacity = 4096;

}  // namespace list_menu_reader
