#include <unistd.h>

#include <csignal>

#include "cli/command_line.h"

std::vector<std::string> programArguments(int argc, char* argv[]) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void prepareStandardOutput() {
  // The write then fails with EPIPE, which runCli reports.
  std::signal(SIGPIPE, SIG_IGN);
}

ProgressDisplay standardErrorDisplay() {
  return isatty(STDERR_FILENO) ? ProgressDisplay::kRedrawn : ProgressDisplay::kLines;
}
