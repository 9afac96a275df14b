/*
 * Looks up user32's per-DPI functions by name at run time and falls back to the system-wide calls
 * when a lookup fails. ofWindow, outerFor and messageFont each keep their function pointer in a
 * function-local static, so GetProcAddress runs at most once for each. Without them, the window's
 * DPI is the screen's LOGPIXELSY, the frame is measured at the system DPI, and the message font's
 * height is scaled from the system DPI by hand.
 */
#include "win32/dpi.h"

namespace {

template <typename Function>
Function user32Function(const char* name) {
  // Only a handle is taken, with no load and no reference count, so nothing is freed later.
  static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

int systemDpi() {
  const HDC screen = GetDC(nullptr);
  const int systemDpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
  if (screen) ReleaseDC(nullptr, screen);
  // A failed or zero reading becomes 96 DPI, so callers never divide by zero.
  return systemDpi > 0 ? systemDpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

namespace dpi {

int ofWindow(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  const UINT found = getDpiForWindow ? getDpiForWindow(window) : 0;
  return found > 0 ? static_cast<int>(found) : systemDpi();
}

RECT outerFor(RECT client, DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = user32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  // The older call also runs when the per-DPI call exists but fails, and it measures the frame at
  // the system DPI.
  if (!adjustForDpi || !adjustForDpi(&client, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
  }
  return client;
}

LOGFONTW messageFont(int dpi) {
  using ParametersForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto parametersForDpi =
      user32Function<ParametersForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (parametersForDpi &&
      parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    return metrics.lfMessageFont;
  }
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // Scales by dpi/system: a height of -12 at 96 DPI becomes -18 at 144 DPI.
  metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, systemDpi());
  return metrics.lfMessageFont;
}

}  // namespace dpi
