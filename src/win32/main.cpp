// Mernalt Lirvane on Windows: lists the background music of a QQ Zone space.
#include <windows.h>

#include "playlist/http_get.h"
#include "regex/regex_object.h"
#include "win32/entry_routine.h"

// The one regular-expression object, shared with the fetch worker.
RegexObject* g_regex = nullptr;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // libcurl's global set-up is not thread-safe: done before any thread starts.
  initHttpClient();
  g_regex = new RegexObject;
  const int exitCode = runMainWindow(*g_regex);
  // After the loop has ended and the worker has been joined.
  delete g_regex;
  g_regex = nullptr;
  return exitCode;
}
