#include "cli/cli_download.h"

#include <system_error>

#include "common/utf8_path.h"
#include "export/text_fields.h"
#include "presenter/download_progress.h"
#include "presenter/download_texts.h"

namespace {

// Columns a UTF-8 line takes on a terminal, near enough for the program's
// own words and numbers: wide characters (CJK) two, others one.
std::size_t columnsOf(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Three bytes and more are U+0800 on; below U+1100 they are rare here.
    columns += length >= 3 ? 2 : 1;
    i += length;
  }
  return columns;
}

// Tells standard error what the download does, on the download's thread.
class ProgressReport : public DownloadObserver {
 public:
  ProgressReport(const std::vector<DownloadSong>& songs, ProgressDisplay display, std::ostream& err)
      : songs_(songs), display_(display), err_(err), progress_(songs.size()) {}

  void progressed(std::span<const SongProgress> moved, const DownloadTotals& totals) override {
    progress_.moved(moved);
    if (display_ == ProgressDisplay::kLines) return;
    const Utf8 line = downloadProgressLine(totals, progress_.fraction(),
                                           progress_.timeLeft(totals.bytesPerSecond));
    err_ << redrawnLine(line, display_, columnsShown_) << std::flush;
  }

  void songFinished(std::size_t index, const SongResult& result) override {
    progress_.finished(index, result);
    // A cancel ends every song at once: the closing line counts them.
    if (result.outcome == SongOutcome::kCancelled) return;
    const bool failed = !songFailureReason(result).empty();
    if (display_ != ProgressDisplay::kLines && !failed) return;
    // The core's names are UTF-8 (download_song.h).
    tell(songFinishedLine(Utf8(songs_[index].name), result));
  }

  // A whole line, in place of the progress line on a terminal.
  void tell(const Utf8& line) {
    if (display_ == ProgressDisplay::kLines) {
      err_ << withControlsAsSpaces(line) << '\n' << std::flush;
    } else {
      err_ << redrawnLine(line, display_, columnsShown_) << '\n' << std::flush;
      columnsShown_ = 0;
    }
  }

 private:
  const std::vector<DownloadSong>& songs_;
  ProgressDisplay display_;
  std::ostream& err_;
  DownloadProgress progress_;
  std::size_t columnsShown_ = 0;
};

}  // namespace

std::string redrawnLine(const Utf8& line, ProgressDisplay display, std::size_t& columnsShown) {
  std::string shown = "\r" + withControlsAsSpaces(line);
  if (display == ProgressDisplay::kRedrawnPadded) {
    const std::size_t columns = columnsOf(line.view());
    if (columns < columnsShown) shown.append(columnsShown - columns, ' ');
    columnsShown = columns;
  } else {
    shown += "\x1b[K";
  }
  return shown;
}

bool downloadListed(const std::vector<DownloadSong>& songs, const std::filesystem::path& folder,
                    int jobs, const DownloadSurroundings& surroundings, std::ostream& err) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    const std::string why = error ? error.message() : "not a folder";
    err << withControlsAsSpaces(
               Utf8("mernalt-lirvane-cli: cannot create " + utf8FromPath(folder) + ": " + why))
        << '\n'
        << std::flush;
    return false;
  }

  DownloadSettings settings = surroundings.settings;
  settings.jobs = jobs;
  ProgressReport report(songs, surroundings.display, err);
  DownloadCancel cancel;
  std::unique_ptr<InterruptWatch> watch;
  if (surroundings.watchInterrupts)
    watch = surroundings.watchInterrupts([&cancel] { cancel.cancel(); });
  const DownloadSummary summary = downloadSongs(songs, folder, settings, report, cancel);
  watch.reset();  // Ctrl+C ends the program again

  report.tell(downloadSummaryLine(summary.totals));
  return summary.totals.failed == 0 && summary.totals.cancelled == 0;
}
