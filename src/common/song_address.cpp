#include "common/song_address.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/gbk.h"

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == lower;
         });
}

// RFC 3986's unreserved and reserved characters less the single quote, and
// '%', which must start an escape.
bool belongsInUrl(char c) {
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  return std::string_view("-._~:/?#[]@!$&()*+,;=%").find(c) != std::string_view::npos;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The scheme's "//" is followed by a host, not at once by a path, a query,
// a fragment or the end.
bool hasHost(std::string_view url) {
  const std::size_t start = url.find("//") + 2;
  return start < url.size() && std::string_view("/?#").find(url[start]) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> addressToOpen(const Text& address) {
  return utf8AddressToOpen(gbkToUtf8(address).view());
}

std::optional<std::string> utf8AddressToOpen(std::string_view utf8) {
  if (!startsWithNoCase(utf8, "http://") && !startsWithNoCase(utf8, "https://")) {
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url;
  url.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
      continue;
    }
    if (!belongsInUrl(c)) return std::nullopt;
    if (c == '%' &&
        (i + 2 >= utf8.size() || !isHexDigit(utf8[i + 1]) || !isHexDigit(utf8[i + 2]))) {
      return std::nullopt;
    }
    url += c;
  }
  if (!hasHost(url)) return std::nullopt;
  return url;
}
