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
#include "export/text_fields.h"
#include "presenter/status_texts.h"

namespace {

constexpr std::string_view kProgram = "mernalt-lirvane-cli";

// One line on standard error. An account or a path can carry control
// characters, which would act on the terminal, so they become spaces.
void tell(std::ostream& err, std::string_view utf8) {
  err << withControlsAsSpaces(utf8) << '\n' << std::flush;
}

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
  tell(err, gbkToUtf8("QQ:" + account + fetchingStatus()));
  // Named as it went to the fetch: a character GBK cannot hold reads "?".
  AccountSongs result{gbkToUtf8(account), {}, FetchOutcome::nothingFound()};
  CollectingObserver observer(result);
  const std::atomic<bool> neverCancelled{false};
  fetchPlaylist(account, regex, settings, observer, neverCancelled);
  tell(err, gbkToUtf8(closingStatus(account, result.outcome)));
  return result;
}

// Where the document goes, piece by piece: standard output, or the file of
// --output through a temporary file. Each says on standard error why it could
// not take a piece, once.
class Destination {
 public:
  Destination(std::ostream& out, std::ostream& err,
              const std::optional<std::filesystem::path>& file)
      : out_(out), err_(err), path_(file) {}

  // Writes `piece` now; false when it could not be written.
  bool write(std::string_view piece) {
    if (!path_) {
      if (out_ << piece << std::flush) return true;
      tell(err_, std::string(kProgram) + ": cannot write to standard output");
      return false;
    }
    std::optional<std::string> failure;
    if (!file_.isOpen()) failure = file_.open(*path_);
    if (!failure) failure = file_.append(piece);
    return !failure || cannotWriteFile(*failure);
  }

  // Makes what was written the file's content; true for standard output.
  bool finish() {
    if (!path_) return true;
    const std::optional<std::string> failure = file_.commit();
    return !failure || cannotWriteFile(*failure);
  }

 private:
  bool cannotWriteFile(const std::string& why) {
    file_.abandon();
    tell(err_, std::string(kProgram) + ": cannot write " + utf8FromPath(*path_) + ": " + why);
    return false;
  }

  std::ostream& out_;
  std::ostream& err_;
  const std::optional<std::filesystem::path>& path_;
  AtomicFile file_;
};

// Fetches every account of `options` into its document; the exit status.
int fetchAll(const CliOptions& options, RegexObject& regex, const FetchSettings& settings,
             std::ostream& out, std::ostream& err) {
  const bool toFile = options.output.has_value();
  SongDocument document(options.format, toFile);
  Destination destination(out, err, options.output);
  std::string held = document.start();
  bool anyFetched = false;
  bool anyFailed = false;
  for (const std::string& argument : options.accounts) {
    const AccountSongs account = fetchAccount(argument, regex, settings, err);
    const bool failed = account.outcome.kind == FetchOutcome::Kind::kFailed;
    anyFailed = anyFailed || failed;
    anyFetched = anyFetched || !failed;
    held += document.forAccount(account);
    // The file is not touched before an account has been fetched, so that a
    // run in which every fetch failed leaves it as it was. Until then it holds
    // no more than the start and the failed accounts' JSON entries.
    if (toFile && !anyFetched) continue;
    // A write that fails ends the run: nobody would see the later accounts.
    if (!destination.write(held)) return kExitFailed;
    held.clear();
  }
  held += document.finish();
  if (toFile && !anyFetched) {
    tell(err, std::string(kProgram) + ": no account was fetched, " + utf8FromPath(*options.output) +
                  " is left as it was");
    return kExitFailed;
  }
  if (!destination.write(held) || !destination.finish()) return kExitFailed;
  if (const std::size_t leftOut = document.songsLeftOut(); leftOut > 0) {
    tell(err, "M3U8:略去" + std::to_string(leftOut) + "首地址无效的歌曲");
  }
  return anyFailed ? kExitFailed : kExitAllFetched;
}

// Help and version: a dead standard output is a failure here too.
int print(std::string_view text, std::ostream& out, std::ostream& err) {
  if (out << text << std::flush) return kExitAllFetched;
  tell(err, std::string(kProgram) + ": cannot write to standard output");
  return kExitFailed;
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, RegexObject& regex,
           const FetchSettings& settings, std::ostream& out, std::ostream& err) {
  const CliOptions options = parseCommandLine(arguments);
  switch (options.action) {
    case CliOptions::Action::kHelp:
      return print(helpText(), out, err);
    case CliOptions::Action::kVersion:
      return print(std::string(kProgram) + ' ' + LIRVANE_VERSION + '\n', out, err);
    case CliOptions::Action::kBadUsage:
      tell(err, std::string(kProgram) + ": " + options.problem);
      err << usageLines() << "Run " << kProgram << " --help for more.\n" << std::flush;
      return kExitBadUsage;
    case CliOptions::Action::kFetch:
      break;
  }
  return fetchAll(options, regex, settings, out, err);
}
