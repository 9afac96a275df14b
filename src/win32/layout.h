// The windows' geometry scaled from 96 DPI (mainWindowForm(), downloadForm())
// to the DPI they are shown at. Plain arithmetic, so that it is tested
// without a window.
#pragma once

#include <array>
#include <cstddef>

#include "presenter/window_form.h"

namespace layout {

using Size = FormSize;
using Rect = FormRect;

inline constexpr int kDesignDpi = 96;

// `pixels` at 96 DPI, at `dpi`, rounded to the nearest pixel.
constexpr int scaled(int pixels, int dpi) {
  const long long product = static_cast<long long>(pixels) * dpi;
  return static_cast<int>((product >= 0 ? product + kDesignDpi / 2 : product - kDesignDpi / 2) /
                          kDesignDpi);
}

constexpr Rect scaled(const Rect& rect, int dpi) {
  return {scaled(rect.left, dpi), scaled(rect.top, dpi), scaled(rect.width, dpi),
          scaled(rect.height, dpi)};
}

// Each status part's right edge: its own width plus the widths before it.
template <std::size_t kParts>
std::array<int, kParts> statusPartRightEdges(const std::array<FormStatusPart, kParts>& parts,
                                             int dpi) {
  std::array<int, kParts> edges{};
  int sum = 0;
  for (std::size_t part = 0; part < kParts; ++part) {
    sum += parts[part].width;
    edges[part] = scaled(sum, dpi);
  }
  return edges;
}

// Top-left corner of a window of `outer` size centred on a screen of
// `screen` size, each quotient truncated.
constexpr std::array<int, 2> centredOnScreen(Size outer, Size screen) {
  return {(screen.width - outer.width) / 2, (screen.height - outer.height) / 2};
}

// The download window's controls in a client area of `client` size at `dpi`:
// the list takes what the bottom strip leaves, the total bar spans the width
// above the strip, and the strip holds the total line on the left and the
// two buttons on the right. The window can be resized, so this is measured
// from the client area rather than taken from the form.
struct DownloadLayout {
  Rect list;
  Rect totalBar;
  Rect totalLine;
  Rect stopButton;
  Rect openFolderButton;
};

constexpr DownloadLayout downloadLayout(Size client, int dpi) {
  // At 96 DPI: the margin round the controls, the gap between them, and the
  // heights and the buttons' width of the standard controls at the message
  // font's size.
  const int margin = scaled(8, dpi);
  const int gap = scaled(6, dpi);
  const int barHeight = scaled(18, dpi);
  const int buttonHeight = scaled(25, dpi);
  const int buttonWidth = scaled(96, dpi);

  const int inner = client.width - 2 * margin;
  const int stripTop = client.height - margin - buttonHeight;
  const int barTop = stripTop - gap - barHeight;
  const int openLeft = client.width - margin - buttonWidth;
  const int stopLeft = openLeft - gap - buttonWidth;
  DownloadLayout placed;
  placed.list = {margin, margin, inner, barTop - gap - margin};
  placed.totalBar = {margin, barTop, inner, barHeight};
  placed.totalLine = {margin, stripTop, stopLeft - gap - margin, buttonHeight};
  placed.stopButton = {stopLeft, stripTop, buttonWidth, buttonHeight};
  placed.openFolderButton = {openLeft, stripTop, buttonWidth, buttonHeight};
  return placed;
}

}  // namespace layout
