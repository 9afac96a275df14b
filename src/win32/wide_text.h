// The window's texts are GBK Text; Windows takes UTF-16. Converting here,
// explicitly, makes the window read right whatever the system's own code
// page is.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"

std::wstring toWide(std::string_view gbk);
Text fromWide(std::wstring_view wide);
