// Which song addresses may be handed to the system or downloaded, and how.
// The list menu's "打开歌曲地址" and the download core share this one rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"

// The address as a URL for the system's default handler, or nullopt when it
// must not be opened. Only http:// and https:// (any case) with a host are
// opened, so a page can never make the program run a file or a script. Every
// character must belong in a URL: spaces, quotes, '<', '>', '\\', '^', '`',
// '{', '|', '}', control characters and malformed %-escapes are refused, as a
// handler started through a command line could otherwise read them as its
// own syntax. '&' is a URL's own (it separates query fields) and stays.
// Characters beyond ASCII (GBK in `address`) are %-escaped as UTF-8, so the
// URL is ASCII.
std::optional<std::string> addressToOpen(const Text& address);

// The same rule for an address already decoded to UTF-8.
std::optional<std::string> utf8AddressToOpen(std::string_view address);
