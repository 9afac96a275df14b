// The Win32 window's class and control identifiers. The test that drives the
// window through its messages finds the controls by these.
#pragma once

namespace win32_ids {

inline constexpr wchar_t kWindowClass[] = L"MernaltLirvaneMainWindow";

// Child-window identifiers, in the order of the program's first form (see
// window_form.h).
enum Control : int {
  kTitleLabel = 101,
  kNumberLabel,
  kStatusBar,
  kFetchButton,
  kNumberBox,
  kSongList,
};

}  // namespace win32_ids
