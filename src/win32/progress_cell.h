// The progress column of the download window's list: a bar drawn over the
// cell, as the list's custom draw asks for it, with the cell's own text (its
// percent) over the bar so that it reads on screen as it does to a screen
// reader, which reads the text.
#pragma once

#include <windows.h>

#include <string>

// "42%": the share, clamped to 0..1, in whole percent rounded down, as the
// row's state counts it.
std::wstring percentText(double fraction);

class ProgressCellPainter {
 public:
  ProgressCellPainter() = default;
  ~ProgressCellPainter();
  ProgressCellPainter(const ProgressCellPainter&) = delete;
  ProgressCellPainter& operator=(const ProgressCellPainter&) = delete;

  // The progress bar's look from the theme of `list`; after a theme change
  // too. Without a theme the bar is drawn in the system's colours.
  void openTheme(HWND list);
  void paint(HDC dc, RECT cell, double fraction, const std::wstring& text) const;

 private:
  void paintThemed(HDC dc, RECT bar, double fraction) const;
  static void paintPlain(HDC dc, RECT bar, double fraction, const std::wstring& text);

  HANDLE theme_ = nullptr;  // the theme's HTHEME
};
