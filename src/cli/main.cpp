// mernalt-lirvane-cli: lists the background music of QQ Zone spaces on
// standard output or into a file.
#include <iostream>

#include "cli/cli_program.h"
#include "cli/command_line.h"
#include "playlist/http_get.h"
#include "regex/regex_object.h"

int main(int argc, char* argv[]) {
  // libcurl's global set-up is not thread-safe: done before anything else.
  initHttpClient();
  prepareStandardOutput();
  RegexObject regex;
  return runCli(programArguments(argc, argv), regex, FetchSettings{}, std::cout, std::cerr);
}
