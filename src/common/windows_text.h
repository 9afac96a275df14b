// Texts from the Windows API in UTF-8. Windows builds only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::string utf8FromWide(std::wstring_view wide);

// The system's text for `error`, in the user's language, without its line end.
std::string systemMessage(DWORD error);
