// The Win32 program as the window test runs it: the same window and entry
// routine, with the service's address taken from the command line
// (`--service URL_PREFIX`, the account number is appended to it), so that
// the test's loopback server stands in for the service.
//
// `--record-url FILE URL` only appends URL and a line break to FILE and
// exits: the test makes it the handler of web addresses, so that opening one
// reaches the test instead of a browser.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "playlist/http_get.h"
#include "regex/regex_object.h"
#include "win32/entry_routine.h"
#include "win32/wide_text.h"

RegexObject* g_regex = nullptr;

namespace {

// One write, so that a reader never sees half a line.
int recordUrl(const wchar_t* file, const std::wstring& url) {
  const std::string line = std::string(url.begin(), url.end()) + "\n";  // addresses opened are ASCII
  const HANDLE out = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const bool whole = WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                     written == line.size();
  CloseHandle(out);
  return whole ? 0 : 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  PresenterSettings settings;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments != nullptr && count == 4 && std::wstring(arguments[1]) == L"--record-url") {
    const int recorded = recordUrl(arguments[2], arguments[3]);
    LocalFree(arguments);
    return recorded;
  }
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
