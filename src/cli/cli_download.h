// The command line's --download: the listed songs saved into a folder, with
// the progress and each song's outcome on standard error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/interrupt.h"
#include "common/utf8.h"
#include "download/download.h"

// How standard error shows a download's progress.
enum class ProgressDisplay {
  kLines,          // not a terminal: one line per song that ended, no progress line
  kRedrawn,        // a terminal: one progress line redrawn in place ("\r", the line, ESC [K)
  kRedrawnPadded,  // a console without escape sequences (Windows 7): spaces clear the rest
};

// What a download takes from the program's surroundings: the program passes
// the platform's, the tests their own.
struct DownloadSurroundings {
  ProgressDisplay display = ProgressDisplay::kLines;
  // Called once the download starts; the download is cancelled when the
  // function it is given is called, for as long as the watch it returns
  // lives. None: interrupts keep their default behaviour.
  std::function<std::unique_ptr<InterruptWatch>(std::function<void()> stop)> watchInterrupts;
  // Time-outs, pacing; `jobs` is set from the command line.
  DownloadSettings settings;
};

// Downloads `songs` into `folder`, made first (with its parents) when it is
// missing, with `jobs` transfers at once. Standard error (`err`) gets a line
// for each song that ended (ProgressDisplay::kLines: "完成 晴天-周杰伦.mp3",
// "失败 晴天-周杰伦：HTTP 404"; on a terminal only the failures, above the
// progress line) and at the end the closing line, "下载完成!!成功:N 已存在:M
// 失败:K" (after an interrupt "下载已取消!!…"); every line has its control
// characters as spaces. A folder that cannot be made is one line and nothing
// else. True when every song was saved or was there already.
bool downloadListed(const std::vector<DownloadSong>& songs, const std::filesystem::path& folder,
                    int jobs, const DownloadSurroundings& surroundings, std::ostream& err);

// `line` as the terminal shows it in place of the one before: "\r", the line
// with its control characters as spaces, then ESC [K (kRedrawn), or as many
// spaces as the line before took more columns (kRedrawnPadded, which keeps
// the count in `columnsShown`). Characters from U+1100 on take two columns.
std::string redrawnLine(const Utf8& line, ProgressDisplay display, std::size_t& columnsShown);
