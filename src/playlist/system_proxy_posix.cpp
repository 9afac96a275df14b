#include "playlist/system_proxy.h"

// libcurl reads the proxy environment variables itself, no_proxy included.
ProxyChoice systemProxyFor(std::string_view) { return {}; }
