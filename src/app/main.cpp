// Mernalt Lirvane: lists the background music of a QQ Zone space.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/entry_routine.h"
#include "app/memory_tuning.h"
#include "playlist/http_get.h"
#include "presenter/window_form.h"
#include "regex/regex_object.h"

// The one regular-expression object, shared with the fetch worker.
RegexObject* g_regex = nullptr;

namespace {

// Runs once, after the event loop has ended and the worker has been joined.
void destroyRegex() {
  delete g_regex;
  g_regex = nullptr;
}

// --version and --help answer on standard output and need no display, so
// they work from a script or a text console.
std::optional<int> answerInformationOption(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("mernalt-lirvane %s\n", LIRVANE_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(mainWindowForm().commandLineHelp.c_str(), stdout);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const std::optional<int> exitCode = answerInformationOption(argc, argv)) return *exitCode;
  // libcurl's global set-up is not thread-safe: done before any thread starts.
  initHttpClient();
  keepLargeBuffersOutOfTheHeap();
  QApplication app(argc, argv);
  g_regex = new RegexObject;
  const int exitCode = runMainWindow(*g_regex);
  destroyRegex();
  return exitCode;
}
