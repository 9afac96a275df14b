// mernalt-lirvane-cli: lists the background music of QQ Zone spaces on
// standard output or into a file, and downloads the songs with --download.
#include <iostream>

#include "cli/cli_program.h"
#include "cli/command_line.h"
#include "cli/interrupt.h"
#include "playlist/http_get.h"
#include "regex/regex_object.h"

int main(int argc, char* argv[]) {
  // libcurl's global set-up is not thread-safe: done before anything else.
  initHttpClient();
  prepareStandardOutput();
  RegexObject regex;
  DownloadSurroundings download;
  download.display = standardErrorDisplay();
  download.watchInterrupts = watchInterrupts;
  return runCli(programArguments(argc, argv), regex, FetchSettings{}, std::cout, std::cerr,
                download);
}
