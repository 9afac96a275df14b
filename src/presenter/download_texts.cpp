/*
 * Turns download outcomes, rates, durations and sizes into UTF-8 strings for the log, the progress
 * line and the download window's rows, with no state of their own. songFailureReason is the shared
 * core: songFinishedLine and endedState put their own word and the full-width separator before its
 * result. The progress and total lines add rateText and timeLeftText only when there is a rate or
 * an estimate.
 */
#include "presenter/download_texts.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/utf8_path.h"

namespace {

// Between the program's words and the system's reason, and between a
// song's name and why it failed.
const Utf8 kReasonSeparator("：");

// The text is joined as a std::string before wrapping, and the number is written in decimal, e.g.
// "HTTP " and 404 give "HTTP 404".
Utf8 withNumber(const char* words, std::uint64_t number) {
  return Utf8(words + std::to_string(number));
}

}  // namespace

Utf8 songFailureReason(const SongResult& result) {
  switch (result.outcome) {
    case SongOutcome::kDone:
    case SongOutcome::kSkipped:
    case SongOutcome::kCancelled:
      return {};
    case SongOutcome::kInvalidAddress:
      return Utf8("地址无效");
    case SongOutcome::kCannotConnect:
      return Utf8("无法连接");
    case SongOutcome::kTimedOut:
      return Utf8("超时");
    case SongOutcome::kBroken:
      return Utf8("传输中断");
    case SongOutcome::kHttpStatus:
      return withNumber("HTTP ", static_cast<std::uint64_t>(result.httpStatus));
    case SongOutcome::kInvalidResponse:
      return Utf8("响应无效");
    case SongOutcome::kTooManyRedirects:
      return Utf8("重定向过多");
    case SongOutcome::kNotAudio:
      return Utf8("不是音频文件");
    case SongOutcome::kTooLarge:
      return Utf8("文件过大");
    case SongOutcome::kDiskFull:
      return Utf8("磁盘已满");
    case SongOutcome::kCannotWrite:
      if (result.systemReason.empty()) return Utf8("无法写入");
      // The core's reason is UTF-8 (download.h).
      return Utf8("无法写入") + kReasonSeparator + Utf8(result.systemReason);
  }
  // Reached only when outcome holds a value outside the listed enumerators, and then gives an
  // empty reason.
  return {};
}

Utf8 songFinishedLine(const Utf8& name, const SongResult& result) {
  // Only the last path component is shown; kDone and kSkipped use it, and the other cases use the
  // listed name instead.
  const Utf8 fileName(utf8FromPath(result.file.filename()));
  switch (result.outcome) {
    case SongOutcome::kDone:
      return Utf8("完成 ") + fileName;
    case SongOutcome::kSkipped:
      return Utf8("已存在 ") + fileName;
    case SongOutcome::kCancelled:
      return Utf8("已取消 ") + name;
    // For each named failure outcome songFailureReason returns a non-empty reason, so the
    // separator is always followed by text here.
    default:
      return Utf8("失败 ") + name + kReasonSeparator + songFailureReason(result);
  }
}

Utf8 rateText(double bytesPerSecond) {
  constexpr double kKilo = 1024;
  char text[32];
  // Thresholds are powers of 1024; MB keeps one decimal while KB and B are floored to whole
  // numbers, e.g. 1536 gives "1 KB/s" and 5242880 gives "5.0 MB/s".
  if (bytesPerSecond >= kKilo * kKilo) {
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (kKilo * kKilo));
  } else if (bytesPerSecond >= kKilo) {
    std::snprintf(text, sizeof text, "%.0f KB/s", std::floor(bytesPerSecond / kKilo));
  } else {
    std::snprintf(text, sizeof text, "%.0f B/s", std::floor(bytesPerSecond));
  }
  return Utf8(text);
}

Utf8 timeLeftText(std::chrono::seconds left) {
  // A negative duration prints as zero minutes and seconds.
  const long long all = left.count() < 0 ? 0 : left.count();
  // Example: 3723 s splits into 1 h, 2 min, 3 s and prints "剩余约 1:02:03"; under an hour the
  // minutes are not padded, so 35 s prints "剩余约 0:35".
  const long long hours = all / 3600;
  const long long minutes = all / 60 % 60;
  const long long seconds = all % 60;
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "剩余约 %lld:%02lld:%02lld", hours, minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "剩余约 %lld:%02lld", minutes, seconds);
  }
  return Utf8(text);
}

Utf8 downloadProgressLine(const DownloadTotals& totals, double fraction,
                          std::optional<std::chrono::seconds> left) {
  // Never 100 % while a song still runs, and never beyond.
  const double clamped = std::fmin(std::fmax(fraction, 0.0), 1.0);
  // Flooring rather than rounding: 0.999 gives 99 and 0.425 gives 42.
  const auto percent = static_cast<int>(std::floor(clamped * 100));
  Utf8 line("下载中 " + std::to_string(totals.finished()) + "/" + std::to_string(totals.songs) +
            " " + std::to_string(percent) + "%");
  // A zero or negative rate leaves the rate out; an empty optional leaves the time out.
  if (totals.bytesPerSecond > 0) line += Utf8(" ") + rateText(totals.bytesPerSecond);
  if (left) line += Utf8(" ") + timeLeftText(*left);
  return line;
}

Utf8 downloadSummaryLine(const DownloadTotals& totals) {
  const Utf8 counts("成功:" + std::to_string(totals.done) + " 已存在:" +
                    std::to_string(totals.skipped) + " 失败:" + std::to_string(totals.failed));
  // Any cancelled song switches the line to the cancel wording and appends the unfinished count.
  if (totals.cancelled == 0) return Utf8("下载完成!!") + counts;
  return Utf8("下载已取消!!") + counts + Utf8(" 未完成:" + std::to_string(totals.cancelled));
}

Utf8 waitingState() { return Utf8("等待"); }

Utf8 runningState(std::optional<double> fraction) {
  if (!fraction) return Utf8("下载中");
  // Clamped and floored as in downloadProgressLine, so a fraction above 1 shows 100% and a
  // negative one 0%.
  const auto percent =
      static_cast<int>(std::floor(std::fmin(std::fmax(*fraction, 0.0), 1.0) * 100));
  return Utf8("下载中 " + std::to_string(percent) + "%");
}

Utf8 endedState(const SongResult& result) {
  switch (result.outcome) {
    case SongOutcome::kDone:
      return Utf8("完成");
    case SongOutcome::kSkipped:
      return Utf8("已存在");
    case SongOutcome::kCancelled:
      return Utf8("已取消");
    default:
      return Utf8("失败") + kReasonSeparator + songFailureReason(result);
  }
}

Utf8 sizeText(std::uint64_t bytes) {
  constexpr double kKilo = 1024;
  const auto value = static_cast<double>(bytes);
  char text[32];
  if (value >= kKilo * kKilo) {
    std::snprintf(text, sizeof text, "%.1f MB", value / (kKilo * kKilo));
  } else if (value >= kKilo) {
    std::snprintf(text, sizeof text, "%.0f KB", std::floor(value / kKilo));
  } else {
    // Below 1024 the integer is printed directly, not through double as in rateText.
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  }
  return Utf8(text);
}

Utf8 downloadTotalLine(const DownloadTotals& totals, std::optional<std::chrono::seconds> left) {
  // A full-width comma, unlike the single spaces between the parts of downloadProgressLine.
  const Utf8 separator("，");
  Utf8 line("已完成 " + std::to_string(totals.finished()) + "/" + std::to_string(totals.songs));
  if (totals.bytesPerSecond > 0) line += separator + rateText(totals.bytesPerSecond);
  if (left) line += separator + timeLeftText(*left);
  return line;
}
