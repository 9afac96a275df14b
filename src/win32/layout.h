// The main window's geometry at 96 DPI, and its scaling to other DPIs.
// Plain arithmetic, so that it is tested without a window.
#pragma once

#include <array>

namespace layout {

struct Size {
  int width;
  int height;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
  bool operator==(const Rect&) const = default;
};

inline constexpr int kDesignDpi = 96;

// The outer size, frame and caption included.
inline constexpr Size kOuterSize{489, 314};

// Control rectangles in the client area. The status bar has none: it docks
// to the client area's bottom edge.
inline constexpr Rect kTitleLabel{256, 0, 216, 32};
inline constexpr Rect kNumberLabel{11, 12, 48, 16};
inline constexpr Rect kFetchButton{176, 8, 72, 20};
inline constexpr Rect kNumberBox{67, 9, 104, 20};
inline constexpr Rect kSongList{5, 39, 475, 225};

inline constexpr std::array<int, 5> kStatusPartWidths{235, 150, 97, 50, 486};
inline constexpr std::array<int, 2> kColumnWidths{140, 330};

// The list menu opens this far right of and below the pointer.
inline constexpr int kMenuOffset = 3;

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
constexpr std::array<int, 5> statusPartRightEdges(int dpi) {
  std::array<int, 5> edges{};
  int sum = 0;
  for (std::size_t part = 0; part < edges.size(); ++part) {
    sum += kStatusPartWidths[part];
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
