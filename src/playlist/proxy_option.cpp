/*
 * Puts the proxy that systemProxyFor chooses onto a libcurl easy handle's CURLOPT_PROXY and tells
 * whether libcurl accepted it.
 */
#include "playlist/proxy_option.h"

#include "playlist/system_proxy.h"

bool setSystemProxy(CURL* easy, const std::string& url) {
  const ProxyChoice choice = systemProxyFor(url);
  switch (choice.kind) {
    case ProxyChoice::Kind::kLibcurlDefault:
      // Nothing is set, so libcurl keeps reading the environment.
      return true;
    case ProxyChoice::Kind::kDirect:
      // An empty proxy name also turns off the environment's variables.
      return curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK;
    case ProxyChoice::Kind::kThrough:
      return curl_easy_setopt(easy, CURLOPT_PROXY, choice.proxy.c_str()) == CURLE_OK;
  }
  // Reached only for a Kind outside the enum.
  return false;
}
