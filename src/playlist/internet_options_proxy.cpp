// proxyFromInternetOptions: what Windows' Internet Options say for one address.
#include <cctype>
#include <optional>
#include <vector>

#include "playlist/system_proxy.h"

namespace {

std::vector<std::string_view> splitOn(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at < text.size()) {
    // find_first_of gives npos for the last piece, and min clamps it to the text's end, so "a;;b "
    // splits into {"a", "b"}: empty pieces are dropped, and every view points into `text`.
    const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    if (end > at) parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// `text` against `pattern`, where '*' stands for any run of characters;
// letters in either case.
bool globMatches(std::string_view pattern, std::string_view text) {
  // On a mismatch after a '*', the star is tried again over one more character of text. For
  // "*.com" against "a.com", the '*' first covers nothing, then 'a', and then ".com" matches.
  std::size_t p = 0, t = 0;
  std::optional<std::size_t> star;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starText = t;
    } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
      ++p;
      ++t;
    } else if (star) {
      p = *star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match the empty rest, so "foo*" matches "foo".
  return p == pattern.size();
}

// Views into the url given to addressParts, valid only while it lives.
struct Address {
  std::string_view scheme;
  std::string_view host;
};

// The scheme and host of an absolute address ("http://user@host:80/x").
Address addressParts(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  // Without "://" both parts are empty, and proxyFromInternetOptions then goes direct.
  if (schemeEnd == std::string_view::npos) return {};
  std::string_view rest = url.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
    rest = rest.substr(at + 1);
  if (rest.starts_with('[')) {
    rest = rest.substr(0, rest.find(']') + 1);
  } else {
    rest = rest.substr(0, rest.find(':'));
  }
  return {url.substr(0, schemeEnd), rest};
}

bool bypassed(std::string_view bypassList, std::string_view host) {
  for (std::string_view entry : splitOn(bypassList, "; \t\r\n")) {
    if (entry == "<local>") {
      // "<local>" matches a plain name only, with no dot and no ':'. Any other host skips the
      // entry instead of globbing "<local>".
      if (host.find('.') == std::string_view::npos && host.find(':') == std::string_view::npos) {
        return true;
      }
      continue;
    }
    // An entry may name a scheme ("http://*.example.com"); the host decides.
    if (const std::size_t schemeEnd = entry.find("://"); schemeEnd != std::string_view::npos) {
      entry = entry.substr(schemeEnd + 3);
    }
    if (globMatches(entry, host)) return true;
  }
  return false;
}

// The entry of `proxyList` that serves `scheme`, or nothing.
std::optional<std::string> proxyForScheme(std::string_view proxyList, std::string_view scheme) {
  // A bare entry (no '=') serves every scheme and only the first one counts. A scheme's own entry
  // returns at once; socks is the last resort.
  std::optional<std::string> forAll, socks;
  for (std::string_view entry : splitOn(proxyList, "; \t\r\n")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!forAll) forAll = std::string(entry);
      continue;
    }
    const std::string_view name = entry.substr(0, equals);
    const std::string_view server = entry.substr(equals + 1);
    if (server.empty()) continue;
    // A name holding '*' could match any scheme, so only exact names are taken, in either case:
    // "HTTP=p:8080" serves "http".
    if (globMatches(name, scheme) && name.find('*') == std::string_view::npos) {
      return std::string(server);
    }
    // The name is "socks" in either case. Only the first such entry is kept, and it is prefixed so
    // that libcurl uses SOCKS4.
    if (globMatches(name, "socks") && name.size() == 5 && !socks)
      socks = "socks4://" + std::string(server);
  }
  if (forAll) return forAll;
  return socks;
}

}  // namespace

ProxyChoice proxyFromInternetOptions(std::string_view proxyList, std::string_view bypassList,
                                     std::string_view url) {
  const Address address = addressParts(url);
  // A host that could not be found goes direct without reading either list.
  if (address.host.empty() || bypassed(bypassList, address.host)) {
    return {ProxyChoice::Kind::kDirect, {}};
  }
  std::optional<std::string> proxy = proxyForScheme(proxyList, address.scheme);
  if (!proxy) return {ProxyChoice::Kind::kDirect, {}};
  return {ProxyChoice::Kind::kThrough, std::move(*proxy)};
}
