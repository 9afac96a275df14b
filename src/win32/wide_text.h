// The main window's texts are GBK Text and the download window's are Utf8;
// Windows takes UTF-16. Converting here, explicitly, makes the windows read
// right whatever the system's own code page is.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"
#include "common/utf8.h"

std::wstring toWide(std::string_view gbk);
Text fromWide(std::wstring_view wide);
std::wstring toWide(const Utf8& utf8);

// Copies `text` into a control's buffer of `capacity` characters, cut to fit
// and always ended by a zero (a list view's LVN_GETDISPINFOW, say).
void copyInto(wchar_t* buffer, int capacity, std::wstring_view text);
