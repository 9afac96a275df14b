// The Win32 program as the window test runs it: the same window and entry
// routine, with the service's address taken from the command line
// (`--service URL_PREFIX`, the account number is appended to it), so that
// the test's loopback server stands in for the service.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "playlist/http_get.h"
#include "regex/regex_object.h"
#include "win32/entry_routine.h"
#include "win32/wide_text.h"

RegexObject* g_regex = nullptr;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  PresenterSettings settings;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; arguments != nullptr && i + 1 < count; ++i) {
    if (std::wstring(arguments[i]) == L"--service") settings.fetch.urlPrefix = fromWide(arguments[i + 1]);
  }
  LocalFree(arguments);

  initHttpClient();
  g_regex = new RegexObject;
  const int exitCode = runMainWindow(*g_regex, settings);
  delete g_regex;
  g_regex = nullptr;
  return exitCode;
}
