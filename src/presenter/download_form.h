// The download window and the list menu's download items, as every front
// end draws them: the second half of the window description (window_form.h).
//
// The window's texts are UTF-8, as every text inside the download window
// is; the menu items are GBK, as the rest of the list menu is.
#pragma once

#include <array>

#include "common/utf8.h"
#include "presenter/window_form.h"
#include "presenter/window_view.h"

struct DownloadColumn {
  Utf8 header;
  int width;  // at 96 DPI
};

struct DownloadForm {
  Utf8 title;          // "下载"
  FormSize outerSize;  // at 96 DPI, frame and caption included
  // Name, size, progress bar, state.
  std::array<DownloadColumn, 4> columns;
  Utf8 stopButton;        // enabled while the download runs
  Utf8 openFolderButton;  // opens the download's folder

  // The list menu's group below its second separator, while no download
  // runs ...
  std::array<ListMenuEntry, 2> idleMenu;
  // ... and in its place while one runs.
  std::array<ListMenuEntry, 2> runningMenu;
};

// Built once, on first use; any thread.
const DownloadForm& downloadForm();
