#include <windows.h>
#include <winhttp.h>

#include "common/windows_text.h"
#include "playlist/system_proxy.h"

namespace {

// Frees what WinHttpGetIEProxyConfigForCurrentUser hands out.
struct InternetOptions {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  ~InternetOptions() {
    for (LPWSTR text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass}) {
      if (text != nullptr) GlobalFree(text);
    }
  }
};

std::string narrow(LPCWSTR text) { return text != nullptr ? utf8FromWide(text) : std::string(); }

}  // namespace

ProxyChoice systemProxyFor(std::string_view url) {
  // Read anew for every transfer: the user may change the settings while the
  // program runs, and a transfer costs far more than this call.
  InternetOptions options;
  if (!WinHttpGetIEProxyConfigForCurrentUser(&options.config))
    return {ProxyChoice::Kind::kDirect, {}};
  return proxyFromInternetOptions(narrow(options.config.lpszProxy),
                                  narrow(options.config.lpszProxyBypass), url);
}
