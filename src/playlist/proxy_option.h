// Sets a libcurl transfer's proxy from the system's network settings
// (system_proxy.h), for users of libcurl in the core.
#pragma once

#include <curl/curl.h>

#include <string>

// For a transfer of `url`; false when libcurl refused the setting.
bool setSystemProxy(CURL* easy, const std::string& url);
