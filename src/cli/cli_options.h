// CliOptions: the command line of mernalt-lirvane-cli, read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/song_document.h"
#include "download/download.h"

struct CliOptions {
  enum class Action { kFetch, kHelp, kVersion, kBadUsage };

  Action action = Action::kFetch;
  std::vector<std::string> accounts;  // UTF-8, as given, in order
  SongFormat format = SongFormat::kTsv;
  std::optional<std::filesystem::path> output;  // none: standard output
  // --download: the folder the listed songs go into; none: only list them.
  std::optional<std::filesystem::path> downloadFolder;
  int jobs = kDefaultDownloadJobs;  // --jobs: transfers at once, 1 to kMostDownloadJobs
  std::string problem;              // kBadUsage: what is wrong, one line
};

// Reads the arguments after the program's name (UTF-8), left to right.
// Accounts and options may come in any order; "--" makes every later argument
// an account, so that one may start with "-". --format, --output, --download
// and --jobs take their value as the next argument or after "=", and the last
// one given counts. --jobs takes a whole number from 1 to 8 in plain decimal
// digits, and only with --download.
// --help or --version ends the reading at once (kHelp, kVersion). Any other
// argument starting with "-" (other than "-" itself), a missing or empty
// value, an unknown format, no account at all or an account that is empty
// once its blanks are trimmed (ASCII and full-width spaces, as the fetch trims
// them) gives kBadUsage.
CliOptions parseCommandLine(const std::vector<std::string>& arguments);

// The two synopsis lines, which a usage error shows under its problem.
std::string usageLines();

// What --help prints: the synopsis and what each option does.
std::string helpText();
