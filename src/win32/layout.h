// The main window's geometry scaled from 96 DPI (mainWindowForm()) to the
// DPI it is shown at. Plain arithmetic, so that it is tested without a window.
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

}  // namespace layout
