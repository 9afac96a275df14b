// The words about a download, for the command line and the windows: a failed
// song's reason, one finished song, the progress and the closing line.
//
// Unlike status_texts.h these are UTF-8 (Utf8), not GBK: a download's own
// texts (the song's name, its file's name, the system's reason for a failed
// write) are UTF-8 already, and GBK could not hold every one of them. A front
// end that shows them converts UTF-8 as it does a file name.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "common/utf8.h"
#include "download/download.h"

// Why a song failed: "地址无效", "无法连接", "超时", "传输中断", "HTTP " + the
// status, "响应无效", "重定向过多", "不是音频文件", "文件过大", "磁盘已满", or
// "无法写入" + "：" + the system's reason ("无法写入" alone when the system gave
// none). Empty for kDone, kSkipped and kCancelled, which are no failures.
Utf8 songFailureReason(const SongResult& result);

// One line about a song that ended, for a log: "完成 " + its file's name,
// "已存在 " + the name of the file already there, "失败 " + `name` + "：" + the
// reason, "已取消 " + `name`. `name` is the song's name as listed.
Utf8 songFinishedLine(const Utf8& name, const SongResult& result);

// A rate such as "512 B/s", "80 KB/s" or "2.3 MB/s" (KB and MB of 1024).
Utf8 rateText(double bytesPerSecond);

// "剩余约 0:35", "剩余约 12:05", "剩余约 1:02:03".
Utf8 timeLeftText(std::chrono::seconds left);

// The one progress line of a running download: "下载中 " + finished + "/" +
// songs + " " + percent + "%", then the rate when anything is moving, then
// the time left when it can be told; single spaces between them, e.g.
// "下载中 3/10 42% 2.3 MB/s 剩余约 0:35". `fraction` runs from 0 to 1.
Utf8 downloadProgressLine(const DownloadTotals& totals, double fraction,
                          std::optional<std::chrono::seconds> left);

// The closing line: "下载完成!!成功:N 已存在:M 失败:K"; after a cancel
// "下载已取消!!成功:N 已存在:M 失败:K 未完成:C".
Utf8 downloadSummaryLine(const DownloadTotals& totals);

// The download window's words.

// A song's state in its row: "等待" before it starts, "下载中 " + the percent
// while it runs ("下载中" alone while its size is unknown), then by how it
// ended: "完成", "已存在", "失败：" + the reason, "已取消".
Utf8 waitingState();
Utf8 runningState(std::optional<double> fraction);
Utf8 endedState(const SongResult& result);

// A song's size: "512 B", "80 KB", "3.2 MB" (KB and MB of 1024).
Utf8 sizeText(std::uint64_t bytes);

// The line under the total progress bar: "已完成 " + finished + "/" + songs,
// then "，" + the rate when anything is moving, then "，" + the time left
// when it can be told: "已完成 12/40，2.3 MB/s，剩余约 0:35".
Utf8 downloadTotalLine(const DownloadTotals& totals, std::optional<std::chrono::seconds> left);
