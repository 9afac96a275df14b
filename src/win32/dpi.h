// The DPI calls of newer Windows, looked up at run time so that the program
// still starts where they are missing (it then works at the system DPI).
#pragma once

#include <windows.h>

namespace dpi {

// The DPI the window is shown at.
int ofWindow(HWND window);

// The outer rectangle for a client rectangle at `dpi`.
RECT outerFor(RECT client, DWORD style, DWORD exStyle, int dpi);

// The system's message font, sized for `dpi`.
LOGFONTW messageFont(int dpi);

}  // namespace dpi
