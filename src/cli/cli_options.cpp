#include "cli/cli_options.h"

#include <utility>

#include "common/utf8_path.h"

namespace {

CliOptions only(CliOptions::Action action, std::string problem = {}) {
  CliOptions options;
  options.action = action;
  options.problem = std::move(problem);
  return options;
}

CliOptions badUsage(std::string problem) {
  return only(CliOptions::Action::kBadUsage, std::move(problem));
}

}  // namespace

CliOptions parseCommandLine(const std::vector<std::string>& arguments) {
  CliOptions options;
  bool onlyAccounts = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (onlyAccounts || argument == "-" || !argument.starts_with("-")) {
      options.accounts.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyAccounts = true;
      continue;
    }
    if (argument == "--help") return only(CliOptions::Action::kHelp);
    if (argument == "--version") return only(CliOptions::Action::kVersion);

    // An option with a value: "--name value" or "--name=value".
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (name != "--format" && name != "--output") return badUsage("unknown option: " + argument);
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    }
    if (value.empty()) return badUsage(name + " needs a value");

    if (name == "--output") {
      options.output = pathFromUtf8(value);
    } else if (const std::optional<SongFormat> format = songFormatNamed(value)) {
      options.format = *format;
    } else {
      return badUsage("unknown format: " + value + " (tsv, csv, json or m3u8)");
    }
  }
  if (options.accounts.empty()) return badUsage("no account given");
  return options;
}

std::string usageLines() {
  return "usage: mernalt-lirvane-cli ACCOUNT... [--format tsv|csv|json|m3u8] [--output FILE]\n"
         "       mernalt-lirvane-cli --help | --version\n";
}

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
         "  --output FILE  write to FILE instead of standard output; FILE is replaced\n"
         "                 only once every account has been fetched (a CSV file starts\n"
         "                 with a UTF-8 byte order mark)\n"
         "  --             every later argument is an account\n"
         "\n"
         "Songs are written in UTF-8; progress and each account's outcome go to\n"
         "standard error. On a Windows console run chcp 65001 first, or use --output.\n"
         "\n"
         "Exit status: 0 when every account was fetched (also with no songs), 1 when\n"
         "any fetch failed or FILE could not be written, 2 for a usage error.\n";
}
