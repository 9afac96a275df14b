// The Win32 program as the window test runs it: the same window and entry
// routine, with the service's address taken from the command line
// (`--service URL_PREFIX`, the account number is appended to it), so that
// the test's loopback server stands in for the service. `--slice-ms N`
// shortens the time slices a fill is shown in, so that a test can act
// between them. `--jobs N` sets how many songs a download fetches at once.
//
// `--record-url FILE URL` only appends URL and a line break to FILE and
// exits: the test makes it the handler of web addresses, so that opening one
// reaches the test instead of a browser.
//
// Beside the window it keeps a reader of the list menu (list_menu_reader.h),
// so that the test can see the real popup's items and their greying.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <string>

#include "list_menu_reader.h"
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

// The popup's items as list_menu_reader.h describes them.
std::wstring menuLines(HMENU menu) {
  std::wstring lines;
  for (int item = 0; item < GetMenuItemCount(menu); ++item) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION);
    if ((state & MF_SEPARATOR) != 0) {
      lines += L"-\n";
      continue;
    }
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(item), text, 256, MF_BYPOSITION);
    lines += (state & (MF_GRAYED | MF_DISABLED)) != 0 ? L'~' : L'+';
    lines += text;
    lines += L'\n';
  }
  return lines;
}

LRESULT CALLBACK menuReaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != list_menu_reader::kReadMenu) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  const auto popup = reinterpret_cast<HWND>(wParam);
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  if (menu == nullptr) return -1;
  const std::wstring lines = menuLines(menu);
  auto* buffer = reinterpret_cast<wchar_t*>(lParam);
  const std::size_t length = std::min(lines.size(), list_menu_reader::kCapacity - 1);
  std::wmemcpy(buffer, lines.data(), length);
  buffer[length] = L'\0';
  return GetMenuItemCount(menu);
}

void startMenuReader() {
  WNDCLASSEXW readerClass{};
  readerClass.cbSize = sizeof readerClass;
  readerClass.lpfnWndProc = menuReaderProc;
  readerClass.hInstance = GetModuleHandleW(nullptr);
  readerClass.lpszClassName = list_menu_reader::kWindowClass;
  RegisterClassExW(&readerClass);
  CreateWindowExW(0, list_menu_reader::kWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                  GetModuleHandleW(nullptr), nullptr);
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
    if (std::wstring(arguments[i]) == L"--slice-ms") {
      settings.sliceLength = std::chrono::milliseconds(_wtoi(arguments[i + 1]));
    }
    if (std::wstring(arguments[i]) == L"--jobs") settings.download.download.jobs = _wtoi(arguments[i + 1]);
  }
  LocalFree(arguments);

  initHttpClient();
  startMenuReader();
  g_regex = new RegexObject;
  const int exitCode = runMainWindow(*g_regex, settings);
  delete g_regex;
  g_regex = nullptr;
  return exitCode;
}
