// The Win32 windows' classes and control identifiers. The test that drives
// the windows through their messages finds the controls by these.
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

inline constexpr wchar_t kDownloadWindowClass[] = L"MernaltLirvaneDownloadWindow";

// The download window's children, in the order they are made.
enum DownloadControl : int {
  kDownloadList = 201,
  kTotalLine,
  kTotalBar,
  kStopButton,
  kOpenFolderButton,
};

}  // namespace win32_ids
