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

}  // namespace
