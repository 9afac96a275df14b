#include "win32/layout.h"

#include <gtest/gtest.h>

namespace {

using namespace layout;

TEST(Layout, CentresOnTheScreenWithTruncatedQuotients) {
  struct Case {
    Size screen;
    std::array<int, 2> corner;
  };
  const Case cases[] = {
      {{1024, 768}, {267, 227}},
      {{1920, 1080}, {715, 383}},
      {{1366, 767}, {438, 226}},  // odd differences truncate
      {{400, 300}, {-44, -7}},    // a screen smaller than the window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centredOnScreen(mainWindowForm().outerSize, c.screen), c.corner)
        << c.screen.width << "x" << c.screen.height;
  }
}

TEST(Layout, ScalesRectanglesAndStatusPartsByDpi) {
  const WindowForm& form = mainWindowForm();
  EXPECT_EQ(scaled(form.songList, 96), form.songList);
  EXPECT_EQ(scaled(form.songList, 144), (Rect{8, 59, 713, 338}));  // 150 %, halves rounded
  EXPECT_EQ(scaled(form.fetchButton.rect, 192), (Rect{352, 16, 144, 40}));
  EXPECT_EQ(statusPartRightEdges(form.statusParts, 96),
            (std::array<int, 5>{235, 385, 482, 532, 1018}));
  EXPECT_EQ(statusPartRightEdges(form.statusParts, 120),
            (std::array<int, 5>{294, 481, 603, 665, 1273}));
}

// The download window's controls fill its client area at any size and DPI:
// inside the margin, one above the other without overlapping, the buttons
// side by side at the bottom right with the total line to their left.
TEST(Layout, DownloadWindowControlsTileTheClientArea) {
  struct Case {
    const char* name;
    Size client;
    int dpi;
  };
  const Case cases[] = {
      {"the form's size at 96 DPI", {544, 341}, 96},
      {"the form's size at 150 %", {816, 512}, 144},
      {"resized wide and short", {900, 200}, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DownloadLayout placed = downloadLayout(c.client, c.dpi);
    const int margin = placed.list.left;
    const auto right = [](const Rect& r) { return r.left + r.width; };
    const auto bottom = [](const Rect& r) { return r.top + r.height; };
    EXPECT_EQ(margin, scaled(8, c.dpi));
    EXPECT_EQ(placed.list.top, margin);
    EXPECT_EQ(right(placed.list), c.client.width - margin);
    EXPECT_EQ(right(placed.totalBar), c.client.width - margin);
    EXPECT_GT(placed.list.height, 0);
    EXPECT_LT(bottom(placed.list), placed.totalBar.top);
    EXPECT_LT(bottom(placed.totalBar), placed.stopButton.top);
    EXPECT_EQ(bottom(placed.openFolderButton), c.client.height - margin);
    EXPECT_EQ(right(placed.openFolderButton), c.client.width - margin);
    EXPECT_LT(right(placed.stopButton), placed.openFolderButton.left);
    EXPECT_LT(right(placed.totalLine), placed.stopButton.left);
    EXPECT_EQ(placed.totalLine.top, placed.stopButton.top);
    EXPECT_EQ(placed.stopButton.height, placed.openFolderButton.height);
  }
}

}  // namespace
