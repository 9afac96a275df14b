/*
 * Checks proxyFromInternetOptions, which takes a proxy list, a bypass list and a URL and chooses a
 * direct connection or one proxy address. One table of cases covers scheme entries, socks
 * fallback, the bypass forms and which part of the URL counts as the host.
 */
#include "playlist/system_proxy.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemProxy, InternetOptionsRules) {
  using Kind = ProxyChoice::Kind;
  const ProxyChoice direct{Kind::kDirect, {}};
  const auto through = [](const char* proxy) { return ProxyChoice{Kind::kThrough, proxy}; };
  struct Case {
    const char* name;
    const char* proxyList;
    const char* bypassList;
    const char* url;
    ProxyChoice expected;
  };
  // An empty list or a missing scheme entry goes direct, unless a socks entry serves it. Bypass
  // entries match the whole host without regard to case, and a wildcard needs its dot. <local>
  // covers only dotless hosts. User info, port and path never count as the host.
  const Case cases[] = {
      {"no proxy set", "", "", "http://qq.com/x", direct},
      {"one proxy for every scheme", "proxy:8080", "", "http://qq.com/x", through("proxy:8080")},
      {"one proxy serves https too", "proxy:8080", "", "https://qq.com/x", through("proxy:8080")},
      {"per scheme: http", "http=p1:80;https=p2:443", "", "http://qq.com/x", through("p1:80")},
      {"per scheme: https", "http=p1:80;https=p2:443", "", "https://qq.com/x", through("p2:443")},
      {"per scheme, separated by blanks", "http=p1:80 https=p2:443", "", "https://qq.com/x",
       through("p2:443")},
      {"no entry for the scheme goes direct", "http=p1:80", "", "https://qq.com/x", direct},
      {"socks serves a scheme without its own entry", "http=p1:80;socks=s:1080", "",
       "https://qq.com/x", through("socks4://s:1080")},
      {"bypassed by name", "proxy:8080", "qq.com", "http://qq.com/x", direct},
      {"bypass is case-insensitive", "proxy:8080", "QQ.COM", "http://qq.com/x", direct},
      {"bypassed by wildcard", "proxy:8080", "*.qq.com;10.*", "http://y.qq.com/x", direct},
      {"wildcard needs its dot", "proxy:8080", "*.qq.com", "http://qq.com/x",
       through("proxy:8080")},
      {"bypassed by address wildcard", "proxy:8080", "*.qq.com;10.*", "http://10.1.2.3:81/x",
       direct},
      {"bypass entry with a scheme", "proxy:8080", "http://*.qq.com", "http://y.qq.com/x", direct},
      {"<local> takes a host without a dot", "proxy:8080", "<local>", "http://intranet/x", direct},
      {"<local> leaves a dotted host", "proxy:8080", "<local>", "http://qq.com/x",
       through("proxy:8080")},
      {"user and port are not the host", "proxy:8080", "qq.com", "http://u:p@qq.com:8080/x?a=b",
       direct},
      {"a host that only starts like a bypassed one", "proxy:8080", "qq.com",
       "http://qq.com.evil/x", through("proxy:8080")},
  };
  for (const Case& c : cases) {
    const ProxyChoice choice = proxyFromInternetOptions(c.proxyList, c.bypassList, c.url);
    // The kind is printed as an int, and the proxy text is printed too, so a wrong choice shows
    // both parts.
    EXPECT_EQ(choice, c.expected) << "case: " << c.name << " (got kind "
                                  << static_cast<int>(choice.kind) << ", \"" << choice.proxy
                                  << "\")";
  }
}

}  // namespace
