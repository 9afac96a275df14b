// The Win32 window's class, title and control identifiers. The test that
// drives the window through its messages finds the controls by these.
#pragma once

namespace win32_ids {

inline constexpr wchar_t kWindowClass[] = L"MernaltLirvaneMainWindow";
inline constexpr wchar_t kWindowTitle[] = L"Mernalt Lirvane";

// Child-window identifiers, in the window's form order.
enum Control : int {
  kTitleLabel = 101,  // 透明标签2
  kNumberLabel,       // 透明标签1
  kStatusBar,         // 状态条1
  kFetchButton,       // 按钮1
  kNumberBox,         // 编辑框1
  kSongList,          // 超级列表框1
};

// The list menu's items, as WM_COMMAND identifiers.
enum MenuCommand : int {
  kCopyTitleSinger = 201,
  kCopyAddress = 202,
  kClearAll = 203,
  // below the separator
  kOpenAddress = 204,
  kExportList = 205,
};

}  // namespace win32_ids
