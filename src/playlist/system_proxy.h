// The proxy that the system's network settings give for one address.
//
// On Linux those settings are the proxy environment variables (http_proxy,
// https_proxy, all_proxy, no_proxy and their upper-case forms), which libcurl
// reads itself. On Windows they are the user's Internet Options: a fixed proxy
// and its bypass list, read with WinHttpGetIEProxyConfigForCurrentUser. An
// automatic configuration script (PAC) or automatic detection is not run:
// such a set-up goes direct. The build picks system_proxy_posix.cpp or
// system_proxy_windows.cpp.
#pragma once

#include <string>
#include <string_view>

struct ProxyChoice {
  enum class Kind {
    kLibcurlDefault,  // leave libcurl to read the environment
    kDirect,          // no proxy for this address
    kThrough,         // through `proxy`
  };
  Kind kind = Kind::kLibcurlDefault;
  std::string proxy;  // kThrough: "host:port", or with a scheme ("socks4://host:port")

  bool operator==(const ProxyChoice&) const = default;
};

// For `url`, an absolute http:// or https:// address. Any thread.
ProxyChoice systemProxyFor(std::string_view url);

// Internet Options' own rules, apart from the system call so that both
// platforms test them. `proxyList` is the proxy setting as Windows keeps it:
// "host:port" for every scheme, or entries such as "http=host:port;
// https=host:port" (separated by ';' or white space; "socks=host:port" serves
// a scheme without an entry of its own). `bypassList` holds host patterns
// separated by ';' (a '*' matches any run of characters, letters in either
// case) and "<local>", which matches a host without a dot. An empty
// `proxyList` means no proxy.
ProxyChoice proxyFromInternetOptions(std::string_view proxyList, std::string_view bypassList,
                                     std::string_view url);
