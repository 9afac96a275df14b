#include "cli/cli_program.h"

#include <atomic>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/cli_download.h"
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
void tell(std::ostream& err, const Utf8& line) {
  err << withControlsAsSpaces(line) << '\n' << std::flush;
}

// Where the document goes, piece by piece: standard output, or the file of
// --output through a temporary file. The first piece it cannot take ends its
// writing, and problem() then says why, for standard error.
class Destination {
 public:
  Destination(std::ostream& out, const std::optional<std::filesystem::path>& file)
      : out_(out), path_(file) {}

  // Writes `piece` now; false when it could not be written, now or before.
  bool write(std::string_view piece) {
    if (problem_) return false;
    if (!path_) {
      if (out_ << piece << std::flush) return true;
      problem_ = Utf8(std::string(kProgram) + ": cannot write to standard output");
      return false;
    }
    std::optional<Utf8> failure;
    if (!file_.isOpen()) failure = file_.open(*path_);
    if (!failure) failure = file_.append(piece);
    return !failure || cannotWriteFile(*failure);
  }

  // Makes what was written the file's content; true for standard output.
  bool finish() {
    if (problem_) return false;
    if (!path_) return true;
    const std::optional<Utf8> failure = file_.commit();
    return !failure || cannotWriteFile(*failure);
  }

  const std::optional<Utf8>& problem() const { return problem_; }

 private:
  bool cannotWriteFile(const Utf8& why) {
    file_.abandon();
    problem_ = Utf8(std::string(kProgram) + ": cannot write " + utf8FromPath(*path_) + ": ") + why;
    return false;
  }

  std::ostream& out_;
  const std::optional<std::filesystem::path>& path_;
  AtomicFile file_;
  std::optional<Utf8> problem_;
};

// Hands the document's pieces to the destination as they come. A file is not
// touched before an account has been fetched, so that a run in which every
// fetch failed leaves it as it was; until then the pieces wait here, which
// are no more than the start and the failed accounts' JSON entries.
class DocumentWriter {
 public:
  DocumentWriter(Destination& destination, bool holdUntilFetched, std::string start)
      : destination_(destination), holdUntilFetched_(holdUntilFetched), held_(std::move(start)) {}

  // `fetched`: the piece comes from an account whose page was read.
  void put(std::string_view piece, bool fetched) {
    held_ += piece;
    anyFetched_ = anyFetched_ || fetched;
    if (held_.empty() || (holdUntilFetched_ && !anyFetched_)) return;
    destination_.write(held_);  // a failure is the destination's to tell
    held_.clear();
  }

  bool anyFetched() const { return anyFetched_; }

 private:
  Destination& destination_;
  const bool holdUntilFetched_;
  std::string held_;
  bool anyFetched_ = false;
};

// The listed songs as a download takes them: named as the list's first
// column, in UTF-8.
void addForDownload(const std::vector<Song>& batch, std::vector<DownloadSong>& songs) {
  for (Song song : batch) {
    const SongRow row = songRow(std::move(song));
    songs.push_back({gbkToUtf8(row[0]).str(), gbkToUtf8(row[1]).str()});
  }
}

// Writes one account's part of the document as its fetch reports, each batch
// of songs as it comes: no account's songs are ever held whole (unless a
// download is to take them). Runs on the calling thread: no lock needed.
class AccountWriter : public FetchObserver {
 public:
  AccountWriter(Utf8 account, SongDocument& document, DocumentWriter& writer,
                std::vector<DownloadSong>* forDownload)
      : account_(std::move(account)),
        document_(document),
        writer_(writer),
        forDownload_(forDownload) {}

  void onSongs(std::vector<Song> batch) override {
    writer_.put(document_.songs(account_, batch), true);
    if (forDownload_ != nullptr) addForDownload(batch, *forDownload_);
  }
  void onOutcome(const FetchOutcome& outcome) override {
    outcome_ = outcome;
    writer_.put(document_.end(account_, outcome), outcome.kind != FetchOutcome::Kind::kFailed);
  }

  const FetchOutcome& outcome() const { return outcome_; }

 private:
  const Utf8 account_;
  SongDocument& document_;
  DocumentWriter& writer_;
  std::vector<DownloadSong>* forDownload_;
  FetchOutcome outcome_ = FetchOutcome::nothingFound();
};

FetchOutcome fetchAccount(const std::string& argument, RegexObject& regex,
                          const FetchSettings& settings, SongDocument& document,
                          DocumentWriter& writer, std::vector<DownloadSong>* forDownload,
                          std::ostream& err) {
  const Text account = utf8ToGbk(argument);
  tell(err, gbkToUtf8("QQ:" + account + fetchingStatus()));
  // Named as it went to the fetch: a character GBK cannot hold reads "?".
  AccountWriter observer(gbkToUtf8(account), document, writer, forDownload);
  const std::atomic<bool> neverCancelled{false};
  fetchPlaylist(account, regex, settings, observer, neverCancelled);
  tell(err, gbkToUtf8(closingStatus(account, observer.outcome())));
  return observer.outcome();
}

// What listing the accounts ended with.
struct Listing {
  int status = kExitAllFetched;
  bool ended = false;               // nothing may follow: a write failed, or no document
  std::vector<DownloadSong> songs;  // every song listed, in order, when they are to be saved
};

// Fetches every account of `options` into its document.
Listing fetchAll(const CliOptions& options, RegexObject& regex, const FetchSettings& settings,
                 std::ostream& out, std::ostream& err) {
  const bool toFile = options.output.has_value();
  SongDocument document(options.format, toFile);
  Destination destination(out, options.output);
  DocumentWriter writer(destination, toFile, document.start());
  bool anyFailed = false;
  Listing listing;
  std::vector<DownloadSong>* forDownload = options.downloadFolder ? &listing.songs : nullptr;
  for (const std::string& argument : options.accounts) {
    const FetchOutcome outcome =
        fetchAccount(argument, regex, settings, document, writer, forDownload, err);
    anyFailed = anyFailed || outcome.kind == FetchOutcome::Kind::kFailed;
    // A write that failed ends the run: nobody would see the later accounts.
    if (destination.problem()) {
      tell(err, *destination.problem());
      return {kExitFailed, true, {}};
    }
  }
  if (toFile && !writer.anyFetched()) {
    tell(err, Utf8(std::string(kProgram) + ": no account was fetched, " +
                   utf8FromPath(*options.output) + " is left as it was"));
    return {kExitFailed, true, {}};
  }
  writer.put(document.finish(), false);
  if (!destination.finish()) {
    tell(err, *destination.problem());
    return {kExitFailed, true, {}};
  }
  if (const std::size_t leftOut = document.songsLeftOut(); leftOut > 0) {
    tell(err, Utf8("M3U8:略去" + std::to_string(leftOut) + "首地址无效的歌曲"));
  }
  listing.status = anyFailed ? kExitFailed : kExitAllFetched;
  return listing;
}

// Help and version: a dead standard output is a failure here too.
int print(std::string_view text, std::ostream& out, std::ostream& err) {
  if (out << text << std::flush) return kExitAllFetched;
  tell(err, Utf8(std::string(kProgram) + ": cannot write to standard output"));
  return kExitFailed;
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, RegexObject& regex,
           const FetchSettings& settings, std::ostream& out, std::ostream& err,
           const DownloadSurroundings& download) {
  const CliOptions options = parseCommandLine(arguments);
  switch (options.action) {
    case CliOptions::Action::kHelp:
      return print(helpText(), out, err);
    case CliOptions::Action::kVersion:
      return print(std::string(kProgram) + ' ' + LIRVANE_VERSION + '\n', out, err);
    case CliOptions::Action::kBadUsage:
      tell(err, Utf8(std::string(kProgram) + ": " + options.problem));
      err << usageLines() << "Run " << kProgram << " --help for more.\n" << std::flush;
      return kExitBadUsage;
    case CliOptions::Action::kFetch:
      break;
  }
  const Listing listing = fetchAll(options, regex, settings, out, err);
  if (listing.ended || !options.downloadFolder) return listing.status;
  const bool allSaved =
      downloadListed(listing.songs, *options.downloadFolder, options.jobs, download, err);
  return allSaved ? listing.status : kExitFailed;
}
