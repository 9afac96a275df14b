#include "cli/command_line.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "common/windows_text.h"

namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t** block) const { LocalFree(block); }
};

}  // namespace

// `argv` holds the arguments in the system's code page, which cannot carry
// every character; the wide command line can.
std::vector<std::string> programArguments(int, char*[]) {
  int count = 0;
  const std::unique_ptr<wchar_t*[], LocalFreeDeleter> wide(
      CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
  return arguments;
}

// Windows has no SIGPIPE: a write to a closed pipe fails on its own.
void prepareStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

// Windows 10 and later consoles take escape sequences once asked to; an
// older one is cleared with spaces.
ProgressDisplay standardErrorDisplay() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode))
    return ProgressDisplay::kLines;
  if (SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return ProgressDisplay::kRedrawn;
  return ProgressDisplay::kRedrawnPadded;
}
