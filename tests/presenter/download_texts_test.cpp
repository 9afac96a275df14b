/*
 * Checks the Chinese texts of the download window against their exact UTF-8 spelling. These are
 * the failure reason and finished line for each SongOutcome, the running progress line, the
 * window's total line, a row's state and size texts, and the closing summary. Every case builds
 * its inputs by hand and expects one exact string, so any change of wording, rounding or separator
 * fails here.
 */
#include "presenter/download_texts.h"

#include <gtest/gtest.h>

#include "common/utf8_path.h"

namespace {

using namespace std::chrono_literals;

// Builds a SongResult with only the fields a case needs; the file name is given as UTF-8 and made
// into a path by pathFromUtf8.
SongResult result(SongOutcome outcome, long status = 0, std::string reason = {},
                  std::string file = {}) {
  SongResult song;
  song.outcome = outcome;
  song.httpStatus = status;
  song.systemReason = std::move(reason);
  song.file = pathFromUtf8(file);
  return song;
}

TEST(DownloadTexts, EveryOutcomeWithItsReasonAndLine) {
  struct Case {
    const char* name;
    SongResult result;
    std::string reason;
    std::string line;  // for the song "晴天-周杰伦"
  };
  // Done and skipped lines name the saved file with its extension, while cancelled and failed
  // lines name the song. Only kCannotWrite appends the system's reason (and only when one is
  // given); kDiskFull shows its own text and drops it.
  const Case cases[] = {
      {"done", result(SongOutcome::kDone, 0, {}, "/d/晴天-周杰伦.mp3"), "", "完成 晴天-周杰伦.mp3"},
      {"skipped", result(SongOutcome::kSkipped, 0, {}, "/d/晴天-周杰伦.flac"), "",
       "已存在 晴天-周杰伦.flac"},
      {"cancelled", result(SongOutcome::kCancelled), "", "已取消 晴天-周杰伦"},
      {"invalid address", result(SongOutcome::kInvalidAddress), "地址无效",
       "失败 晴天-周杰伦：地址无效"},
      {"cannot connect", result(SongOutcome::kCannotConnect), "无法连接",
       "失败 晴天-周杰伦：无法连接"},
      {"timed out", result(SongOutcome::kTimedOut), "超时", "失败 晴天-周杰伦：超时"},
      {"broken", result(SongOutcome::kBroken), "传输中断", "失败 晴天-周杰伦：传输中断"},
      {"http status", result(SongOutcome::kHttpStatus, 404), "HTTP 404",
       "失败 晴天-周杰伦：HTTP 404"},
      {"invalid response", result(SongOutcome::kInvalidResponse), "响应无效",
       "失败 晴天-周杰伦：响应无效"},
      {"too many redirects", result(SongOutcome::kTooManyRedirects), "重定向过多",
       "失败 晴天-周杰伦：重定向过多"},
      {"not audio", result(SongOutcome::kNotAudio), "不是音频文件",
       "失败 晴天-周杰伦：不是音频文件"},
      {"too large", result(SongOutcome::kTooLarge), "文件过大", "失败 晴天-周杰伦：文件过大"},
      {"disk full", result(SongOutcome::kDiskFull, 0, "No space left on device"), "磁盘已满",
       "失败 晴天-周杰伦：磁盘已满"},
      {"cannot write", result(SongOutcome::kCannotWrite, 0, "Permission denied"),
       "无法写入：Permission denied", "失败 晴天-周杰伦：无法写入：Permission denied"},
      {"cannot write, no reason", result(SongOutcome::kCannotWrite), "无法写入",
       "失败 晴天-周杰伦：无法写入"},
  };
  // Each outcome is checked twice: the bare reason, empty for outcomes that are not failures, and
  // the whole finished line.
  for (const Case& c : cases) {
    EXPECT_EQ(songFailureReason(c.result).str(), c.reason) << "case: " << c.name;
    EXPECT_EQ(songFinishedLine(Utf8("晴天-周杰伦"), c.result).str(), c.line) << "case: " << c.name;
  }
}

TEST(DownloadTexts, ProgressLine) {
  struct Case {
    const char* name;
    std::size_t songs, done, skipped, failed;
    double bytesPerSecond;
    double fraction;
    std::optional<std::chrono::seconds> left;
    std::string line;
  };
  // In the second case, 2 done plus 1 skipped give 3/10, 2.3 × 1024 × 1024 B/s shows as 2.3 MB/s
  // and 35 s as 0:35. Failures also count as finished (1 + 2 = 3/4). Shares are cut down rather
  // than rounded (0.9999 shows 99%) and capped at 100%; 3725 s shows as 1:02:05.
  const Case cases[] = {
      {"nothing yet", 10, 0, 0, 0, 0, 0, std::nullopt, "下载中 0/10 0%"},
      {"rate and time left", 10, 2, 1, 0, 2.3 * 1024 * 1024, 0.425, 35s,
       "下载中 3/10 42% 2.3 MB/s 剩余约 0:35"},
      {"failures count as finished", 4, 1, 0, 2, 80 * 1024 + 512, 0.75, std::nullopt,
       "下载中 3/4 75% 80 KB/s"},
      {"slow", 1, 0, 0, 0, 512.7, 0.001, 3725s, "下载中 0/1 0% 512 B/s 剩余约 1:02:05"},
      {"almost done is not done", 1, 0, 0, 0, 1, 0.9999, 1s, "下载中 0/1 99% 1 B/s 剩余约 0:01"},
      {"beyond the end", 2, 2, 0, 0, 0, 1.5, std::nullopt, "下载中 2/2 100%"},
      {"minutes", 3, 0, 0, 0, 1024 * 1024, 0.1, 725s, "下载中 0/3 10% 1.0 MB/s 剩余约 12:05"},
  };
  for (const Case& c : cases) {
    DownloadTotals totals;
    totals.songs = c.songs;
    totals.done = c.done;
    totals.skipped = c.skipped;
    totals.failed = c.failed;
    totals.bytesPerSecond = c.bytesPerSecond;
    EXPECT_EQ(downloadProgressLine(totals, c.fraction, c.left).str(), c.line) << "case: " << c.name;
  }
}

TEST(DownloadTexts, WindowTotalLine) {
  struct Case {
    const char* name;
    std::size_t songs, done, failed;
    double bytesPerSecond;
    std::optional<std::chrono::seconds> left;
    std::string line;
  };
  // This line counts done plus failed (11 + 1 = 12) and leaves out whichever of rate and time left
  // is absent.
  const Case cases[] = {
      {"nothing yet", 40, 0, 0, 0, std::nullopt, "已完成 0/40"},
      {"rate and time left", 40, 11, 1, 2.3 * 1024 * 1024, 35s,
       "已完成 12/40，2.3 MB/s，剩余约 0:35"},
      {"rate alone", 3, 1, 0, 80 * 1024, std::nullopt, "已完成 1/3，80 KB/s"},
      {"time left alone", 3, 1, 0, 0, 65s, "已完成 1/3，剩余约 1:05"},
  };
  for (const Case& c : cases) {
    DownloadTotals totals;
    totals.songs = c.songs;
    totals.done = c.done;
    totals.failed = c.failed;
    totals.bytesPerSecond = c.bytesPerSecond;
    EXPECT_EQ(downloadTotalLine(totals, c.left).str(), c.line) << "case: " << c.name;
  }
}

TEST(DownloadTexts, RowStatesAndSizes) {
  struct Case {
    const char* name;
    Utf8 text;
    std::string expected;
  };
  // runningState caps its share at 100% and shows none when the size is unknown. sizeText uses
  // 1024-based units: bytes stay whole up to 1023, kilobytes drop their fraction (82920 B gives 80
  // KB), and megabytes keep one decimal (3452928 B gives 3.3 MB).
  const Case cases[] = {
      {"waiting", waitingState(), "等待"},
      {"running, size unknown", runningState(std::nullopt), "下载中"},
      {"running", runningState(0.427), "下载中 42%"},
      {"running, never beyond", runningState(1.2), "下载中 100%"},
      {"done", endedState(result(SongOutcome::kDone)), "完成"},
      {"skipped", endedState(result(SongOutcome::kSkipped)), "已存在"},
      {"cancelled", endedState(result(SongOutcome::kCancelled)), "已取消"},
      {"failed", endedState(result(SongOutcome::kHttpStatus, 503)), "失败：HTTP 503"},
      {"failed to write", endedState(result(SongOutcome::kCannotWrite, 0, "No space")),
       "失败：无法写入：No space"},
      {"bytes", sizeText(1023), "1023 B"},
      {"kilobytes", sizeText(80 * 1024 + 1000), "80 KB"},
      {"megabytes", sizeText(3 * 1024 * 1024 + 300 * 1024), "3.3 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.str(), c.expected) << "case: " << c.name;
}

// With no cancelled songs the summary reads as completed; once cancelled is non-zero, the heading
// changes and an unfinished count is appended.
TEST(DownloadTexts, SummaryLine) {
  DownloadTotals totals;
  totals.songs = 9;
  totals.done = 3;
  totals.skipped = 2;
  totals.failed = 1;
  EXPECT_EQ(downloadSummaryLine(totals).str(), "下载完成!!成功:3 已存在:2 失败:1");
  totals.cancelled = 3;
  EXPECT_EQ(downloadSummaryLine(totals).str(), "下载已取消!!成功:3 已存在:2 失败:1 未完成:3");
}

}  // namespace
