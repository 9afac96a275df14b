#include "cli/cli_program.h"

#include <atomic>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/song_document.h"
#include "common/gbk.h"
#include "common/utf8_path.h"
#include "export/atomic_file.h"
#include "presenter/status_texts.h"

namespace {

constexpr std::string_view kProgram = "mernalt-lirvane-cli";

// Keeps what one fetch reports. Runs on the calling thread: no lock needed.
class CollectingObserver : public FetchObserver {
 public:
  explicit CollectingObserver(AccountSongs& into) : into_(into) {}

  void onSongs(std::vector<Song> batch) override {
    into_.songs.insert(into_.songs.end(), std::make_move_iterator(batch.begin()),
                       std::make_move_iterator(batch.end()));
  }
  void onOutcome(const FetchOutcome& outcome) override { into_.outcome = outcome; }

 private:
  AccountSongs& into_;
};

AccountSongs fetchAccount(const std::string& argument, RegexObject& regex,
                          const FetchSettings& settings, std::ostream& err) {
  const Text account = utf8ToGbk(argument);
  err << gbkToUtf8("QQ:" + account + fetchingStatus()) << '\n' << std::flush;
  // Named as it went to the fetch: a character GBK cannot hold reads "?".
  AccountSongs result{gbkToUtf8(account), {}, FetchOutcome::nothingFound()};
  CollectingObserver observer(result);
  const std::atomic<bool> neverCancelled{false};
  fetchPlaylist(account, regex, settings, observer, neverCancelled);
  err << gbkToUtf8(closingStatus(account, result.outcome)) << '\n' << std::flush;
  return result;
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, RegexObject& regex,
           const FetchSettings& settings, std::ostream& out, std::ostream& err) {
  const CliOptions options = parseCommandLine(arguments);
  switch (options.action) {
    case CliOptions::Action::kHelp:
      out << helpText() << std::flush;
      return kExitAllFetched;
    case CliOptions::Action::kVersion:
      out << kProgram << ' ' << LIRVANE_VERSION << '\n' << std::flush;
      return kExitAllFetched;
    case CliOptions::Action::kBadUsage:
      err << kProgram << ": " << options.problem << '\n'
          << usageLines() << "Run " << kProgram << " --help for more.\n"
          << std::flush;
      return kExitBadUsage;
    case CliOptions::Action::kFetch:
      break;
  }

  const bool toFile = options.output.has_value();
  SongDocument document(options.format, toFile);
  // With --output everything waits here for the one write at the end.
  std::string pending = document.start();
  bool anyFailed = false;
  for (const std::string& argument : options.accounts) {
    const AccountSongs account = fetchAccount(argument, regex, settings, err);
    anyFailed = anyFailed || account.outcome.kind == FetchOutcome::Kind::kFailed;
    pending += document.forAccount(account);
    if (!toFile) {
      out << pending << std::flush;
      pending.clear();
    }
  }
  pending += document.finish();

  if (toFile) {
    if (const std::optional<std::string> why = writeFileAtomically(*options.output, pending)) {
      err << kProgram << ": cannot write " << utf8FromPath(*options.output) << ": " << *why << '\n';
      return kExitFailed;
    }
  } else if (!(out << pending << std::flush)) {
    err << kProgram << ": cannot write to standard output\n";
    return kExitFailed;
  }
  return anyFailed ? kExitFailed : kExitAllFetched;
}
