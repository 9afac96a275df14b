/*
 * Turns the command line into a CliOptions in one left-to-right pass. Plain arguments become
 * accounts and known options fill their fields. The first problem found, or --help or --version,
 * returns at once as an options object carrying only that action. Checks that need every argument
 * seen run after the pass. usageLines and helpText hold the fixed texts for a usage error and for
 * --help.
 */
#include "cli/cli_options.h"

#include <utility>

#include "common/gbk.h"
#include "common/text.h"
#include "common/utf8_path.h"

namespace {

// The other fields stay at their defaults, so no account or format read so far leaks into a help,
// version or error result.
CliOptions only(CliOptions::Action action, std::string problem = {}) {
  CliOptions options;
  options.action = action;
  options.problem = std::move(problem);
  return options;
}

CliOptions badUsage(std::string problem) {
  return only(CliOptions::Action::kBadUsage, std::move(problem));
}

// "1" to "8", digits only: "+4", " 4" or "04x" are no numbers of jobs.
std::optional<int> jobsNamed(const std::string& value) {
  // More than two characters can never be a valid count. Example: "12" passes the digit loop as 12
  // and is then refused by the range check against kMostDownloadJobs, as is "00".
  if (value.empty() || value.size() > 2) return std::nullopt;
  int jobs = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return std::nullopt;
    jobs = jobs * 10 + (digit - '0');
  }
  if (jobs < 1 || jobs > kMostDownloadJobs) return std::nullopt;
  return jobs;
}

}  // namespace

CliOptions parseCommandLine(const std::vector<std::string>& arguments) {
  CliOptions options;
  bool onlyAccounts = false;
  bool jobsGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and anything not starting with "-" are accounts, as is every argument after "--".
    if (onlyAccounts || argument == "-" || !argument.starts_with("-")) {
      options.accounts.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyAccounts = true;
      continue;
    }
    // These return before the checks after the loop, so "--help" alone, with no account, succeeds.
    if (argument == "--help") return only(CliOptions::Action::kHelp);
    if (argument == "--version") return only(CliOptions::Action::kVersion);

    // An option with a value: "--name value" or "--name=value".
    const std::size_t equals = argument.find('=');
    // With no "=", find gives npos and substr keeps the whole argument as the name; "--jobs=4"
    // splits into "--jobs" and "4".
    const std::string name = argument.substr(0, equals);
    if (name != "--format" && name != "--output" && name != "--download" && name != "--jobs")
      return badUsage("unknown option: " + argument);
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken even when it starts with "-", so "--output --help" names a file
      // "--help"; the increment keeps the loop from reading it again.
      value = arguments[++i];
    }
    // An empty value after "=" and a missing value at the end of the arguments give the same
    // error.
    if (value.empty()) return badUsage(name + " needs a value");

    if (name == "--output") {
      options.output = pathFromUtf8(value);
    } else if (name == "--download") {
      options.downloadFolder = pathFromUtf8(value);
    } else if (name == "--jobs") {
      const std::optional<int> jobs = jobsNamed(value);
      if (!jobs) return badUsage("--jobs takes a number from 1 to 8, not " + value);
      options.jobs = *jobs;
      jobsGiven = true;
    } else if (const std::optional<SongFormat> format = songFormatNamed(value)) {
      options.format = *format;
    } else {
      return badUsage("unknown format: " + value + " (tsv, csv, json or m3u8)");
    }
  }
  if (options.accounts.empty()) return badUsage("no account given");
  // Checked after the loop, so --jobs may come before --download.
  if (jobsGiven && !options.downloadFolder) return badUsage("--jobs needs --download");
  // The fetch trims blanks before sending: one that leaves nothing would ask
  // the service about no account, and the run would pass for a success.
  for (const std::string& account : options.accounts) {
    // The checks run in order: no account, then --jobs without --download, then each account in
    // turn, so the first empty account is the one named.
    if (trimBlanks(utf8ToGbk(account)).empty())
      return badUsage("empty account: \"" + account + '"');
  }
  return options;
}

// The second line is indented to sit under the options of the first.
std::string usageLines() {
  return "usage: mernalt-lirvane-cli ACCOUNT... [--format tsv|csv|json|m3u8] [--output FILE]\n"
         "                           [--download DIR [--jobs N]]\n"
         "       mernalt-lirvane-cli --help | --version\n";
}

// Built on usageLines, so help and a usage error show the same synopsis.
std::string helpText() {
  return usageLines() +
         "\n"
         "Lists the songs each QQ account has put into its QQ Zone space, fetching the\n"
         "accounts one after the other, in the order given.\n"
         "\n"
         "  --format tsv   (the default) one line per song: account, title, singer and\n"
         "                 address, separated by tabs; no header\n"
         "  --format csv   the same columns with a header row (RFC 4180, CRLF)\n"
         "  --format json  one document with each account's outcome and songs\n"
         "  --format m3u8  a playlist of every song\n"
         "  --output FILE  write to FILE instead of standard output, through a\n"
         "                 temporary file that replaces FILE once every account has\n"
         "                 been fetched (a symlink's target is replaced; a device or\n"
         "                 a FIFO is written in place); when no account could be\n"
         "                 fetched FILE is left as it was (a CSV file starts with a\n"
         "                 UTF-8 byte order mark)\n"
         "  --download DIR then download every song listed into DIR (made when\n"
         "                 missing), saving each as \"title-singer.ext\"; a song\n"
         "                 whose file is in DIR already is skipped, and a .part\n"
         "                 file left by an earlier run is continued\n"
         "  --jobs N       songs downloading at once, 1 to 8 (default 4); only\n"
         "                 with --download\n"
         "  --             every later argument is an account\n"
         "\n"
         "An account that is empty or only blanks is a usage error.\n"
         "\n"
         "Songs are written in UTF-8; progress and each account's outcome go to\n"
         "standard error. On a Windows console run chcp 65001 first, or use --output.\n"
         "In tsv, csv and m3u8 every control character (U+0000-U+001F, U+007F,\n"
         "U+0080-U+009F) becomes a space; a csv cell starting with = + - @, a tab or\n"
         "a carriage return gets a leading '; m3u8 leaves out a song whose address is\n"
         "blank or starts with #, and says how many on standard error. json keeps\n"
         "every text exactly.\n"
         "\n"
         "A download lists first, exactly as without --download. On a terminal,\n"
         "standard error then shows one progress line (songs ended of all, percent,\n"
         "rate, time left) and each failed song; otherwise one line per song, such\n"
         "as \"完成 晴天-周杰伦.mp3\" or \"失败 晴天-周杰伦：HTTP 404\". It ends with\n"
         "\"下载完成!!成功:N 已存在:M 失败:K\". Ctrl+C stops the download at once and\n"
         "keeps each unfinished song as a .part file for the next run.\n"
         "\n"
         "Exit status: 0 when every account was fetched (also with no songs), 1 when\n"
         "any fetch failed, no account could be fetched into FILE, the output could\n"
         "not be written (which ends the run at once), DIR could not be made, any\n"
         "song failed or the download was interrupted; 2 for a usage error.\n";
}
