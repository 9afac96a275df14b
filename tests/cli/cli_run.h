// Running the command-line program's logic in the test's own process, against
// a loopback server standing in for the playlist service.
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_program.h"
#include "regex/regex_object.h"
#include "support/loopback_server.h"

namespace cli_test {

// The playlist address the program asks, before the account.
inline const std::string kTarget = "/playlist?uin=";

// The fetch aimed at `server`, with short time-outs.
inline FetchSettings settingsFor(const LoopbackServer& server) {
  using namespace std::chrono_literals;
  FetchSettings settings;
  settings.urlPrefix = server.url(kTarget);
  settings.http.connectTimeout = 2s;
  settings.http.stallTimeout = 2s;
  return settings;
}

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// What one run of the program with `arguments` returned and wrote.
inline CliRun runProgram(const std::vector<std::string>& arguments, const FetchSettings& settings,
                         const DownloadSurroundings& download = {}) {
  std::ostringstream out;
  std::ostringstream err;
  RegexObject regex;
  CliRun result;
  result.status = runCli(arguments, regex, settings, out, err, download);
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace cli_test
