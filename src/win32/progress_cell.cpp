/*
 * Paints the download list's progress cell. percentText gives the cell's label, and
 * ProgressCellPainter clears the cell, draws a bar inset by two pixels and centres the label over
 * it. With a theme opened by openTheme, the bar uses the theme's PROGRESS parts; without one, it
 * is a framed bar filled in the highlight colour. The painter owns the theme handle and closes it
 * when reopening or when destroyed.
 */
#include "win32/progress_cell.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <cmath>

namespace {

double clamped(double fraction) { return std::clamp(fraction, 0.0, 1.0); }

// The filled part of `bar`.
RECT filledPart(RECT bar, double fraction) {
  // The width scales by the clamped share and is rounded to the nearest pixel: a bar from 10 to
  // 110 at 0.456 fills 45.6, rounded to 46, so right becomes 56; shares above 1 never pass the
  // bar's end.
  bar.right = bar.left + static_cast<LONG>(std::lround((bar.right - bar.left) * clamped(fraction)));
  return bar;
}

void drawCentred(HDC dc, RECT area, const std::wstring& text, COLORREF colour) {
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

std::wstring percentText(double fraction) {
  // Rounded down, so 0.999 reads "99%" and "100%" appears only at the full share.
  return std::to_wstring(static_cast<int>(std::floor(clamped(fraction) * 100))) + L"%";
}

ProgressCellPainter::~ProgressCellPainter() {
  if (theme_ != nullptr) CloseThemeData(theme_);
}

void ProgressCellPainter::openTheme(HWND list) {
  if (theme_ != nullptr) CloseThemeData(theme_);
  theme_ = OpenThemeData(list, L"PROGRESS");
}

void ProgressCellPainter::paint(HDC dc, RECT cell, double fraction,
                                const std::wstring& text) const {
  FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
  RECT bar = cell;
  InflateRect(&bar, -2, -2);
  // A cell no more than four pixels wide or tall keeps just the cleared background.
  if (bar.right <= bar.left || bar.bottom <= bar.top) return;
  SetBkMode(dc, TRANSPARENT);
  if (theme_ != nullptr) {
    paintThemed(dc, bar, fraction);
    drawCentred(dc, bar, text, GetSysColor(COLOR_WINDOWTEXT));
  } else {
    paintPlain(dc, bar, fraction, text);
  }
}

void ProgressCellPainter::paintThemed(HDC dc, RECT bar, double fraction) const {
  DrawThemeBackground(theme_, dc, PP_BAR, 0, &bar, nullptr);
  RECT inside{};
  if (FAILED(GetThemeBackgroundContentRect(theme_, dc, PP_BAR, 0, &bar, &inside))) inside = bar;
  const RECT filled = filledPart(inside, fraction);
  if (filled.right > filled.left)
    DrawThemeBackground(theme_, dc, PP_FILL, PBFS_NORMAL, &filled, nullptr);
}

// The highlight colour fills the done part and the text is drawn twice,
// clipped to each part, so that it reads on both (high contrast included).
void ProgressCellPainter::paintPlain(HDC dc, RECT bar, double fraction, const std::wstring& text) {
  FrameRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
  RECT inside = bar;
  InflateRect(&inside, -1, -1);
  const RECT filled = filledPart(inside, fraction);
  FillRect(dc, &filled, GetSysColorBrush(COLOR_HIGHLIGHT));
  RECT rest = inside;
  // The rest starts where the fill ends, so the two clips below split the inside without overlap.
  rest.left = filled.right;

  const int saved = SaveDC(dc);
  IntersectClipRect(dc, filled.left, filled.top, filled.right, filled.bottom);
  drawCentred(dc, inside, text, GetSysColor(COLOR_HIGHLIGHTTEXT));
  RestoreDC(dc, saved);
  const int savedAgain = SaveDC(dc);
  IntersectClipRect(dc, rest.left, rest.top, rest.right, rest.bottom);
  drawCentred(dc, inside, text, GetSysColor(COLOR_WINDOWTEXT));
  RestoreDC(dc, savedAgain);
}
