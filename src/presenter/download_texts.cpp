#include "presenter/download_texts.h"

#include <cmath>
#include <cstdio>

namespace {

// Between the program's words and the system's reason, and between a
// song's name and why it failed.
constexpr std::string_view kReasonSeparator = "：";

std::string withNumber(std::string_view words, std::uint64_t number) {
  return std::string(words) + std::to_string(number);
}

}  // namespace

std::string songFailureReason(const SongResult& result) {
  switch (result.outcome) {
    case SongOutcome::kDone:
    case SongOutcome::kSkipped:
    case SongOutcome::kCancelled:
      return {};
    case SongOutcome::kInvalidAddress:
      return "地址无效";
    case SongOutcome::kCannotConnect:
      return "无法连接";
    case SongOutcome::kTimedOut:
      return "超时";
    case SongOutcome::kBroken:
      return "传输中断";
    case SongOutcome::kHttpStatus:
      return withNumber("HTTP ", static_cast<std::uint64_t>(result.httpStatus));
    case SongOutcome::kInvalidResponse:
      return "响应无效";
    case SongOutcome::kTooManyRedirects:
      return "重定向过多";
    case SongOutcome::kNotAudio:
      return "不是音频文件";
    case SongOutcome::kTooLarge:
      return "文件过大";
    case SongOutcome::kDiskFull:
      return "磁盘已满";
    case SongOutcome::kCannotWrite:
      if (result.systemReason.empty()) return "无法写入";
      return "无法写入" + std::string(kReasonSeparator) + result.systemReason;
  }
  return {};
}

std::string songFinishedLine(std::string_view name, const SongResult& result) {
  const std::u8string file = result.file.filename().u8string();
  const std::string fileName(file.begin(), file.end());
  switch (result.outcome) {
    case SongOutcome::kDone:
      return "完成 " + fileName;
    case SongOutcome::kSkipped:
      return "已存在 " + fileName;
    case SongOutcome::kCancelled:
      return "已取消 " + std::string(name);
    default:
      return "失败 " + std::string(name) + std::string(kReasonSeparator) +
             songFailureReason(result);
  }
}

std::string rateText(double bytesPerSecond) {
  constexpr double kKilo = 1024;
  char text[32];
  if (bytesPerSecond >= kKilo * kKilo) {
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (kKilo * kKilo));
  } else if (bytesPerSecond >= kKilo) {
    std::snprintf(text, sizeof text, "%.0f KB/s", std::floor(bytesPerSecond / kKilo));
  } else {
    std::snprintf(text, sizeof text, "%.0f B/s", std::floor(bytesPerSecond));
  }
  return text;
}

std::string timeLeftText(std::chrono::seconds left) {
  const long long all = left.count() < 0 ? 0 : left.count();
  const long long hours = all / 3600;
  const long long minutes = all / 60 % 60;
  const long long seconds = all % 60;
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "剩余约 %lld:%02lld:%02lld", hours, minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "剩余约 %lld:%02lld", minutes, seconds);
  }
  return text;
}

std::string downloadProgressLine(const DownloadTotals& totals, double fraction,
                                 std::optional<std::chrono::seconds> left) {
  // Never 100 % while a song still runs, and never beyond.
  const double clamped = std::fmin(std::fmax(fraction, 0.0), 1.0);
  const auto percent = static_cast<int>(std::floor(clamped * 100));
  std::string line = "下载中 " + std::to_string(totals.finished()) + "/" +
                     std::to_string(totals.songs) + " " + std::to_string(percent) + "%";
  if (totals.bytesPerSecond > 0) line += " " + rateText(totals.bytesPerSecond);
  if (left) line += " " + timeLeftText(*left);
  return line;
}

std::string downloadSummaryLine(const DownloadTotals& totals) {
  const std::string counts = "成功:" + std::to_string(totals.done) +
                             " 已存在:" + std::to_string(totals.skipped) +
                             " 失败:" + std::to_string(totals.failed);
  if (totals.cancelled == 0) return "下载完成!!" + counts;
  return "下载已取消!!" + counts + " 未完成:" + std::to_string(totals.cancelled);
}
