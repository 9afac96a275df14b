// The words the window shows: about a fetch, built from the core's values,
// and in the boxes of the list menu's commands. All GBK.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text.h"
#include "common/utf8.h"
#include "playlist/fetch_outcome.h"
#include "playlist/song.h"
#include "presenter/window_view.h"

// "获取中..", at the start of every fetch.
Text fetchingStatus();

// title + " － " + singer + "  地址:" + address ("－" is U+FF0D).
Text songStatus(const Song& song);

// The closing status: "QQ:" + the number box's text + "获取完成!!空间音乐总数:"
// + count, or + "获取失败!!" + the reason (see failureReason). A lead byte dangling at the
// end of the box text is left out, so that it cannot swallow the next byte.
Text closingStatus(const Text& numberBox, const FetchOutcome& outcome);

// Why a failed fetch failed, as closingStatus words it after "获取失败!!":
// "无法连接", "超时", "传输中断", "响应过大", "HTTP " + the status, "地址无效",
// "解析超限", "响应无效", "重定向过多", "解析失败" or "无法启动". Meant for an
// outcome of kind kFailed.
Text failureReason(const FetchOutcome& outcome);

// The song's row: title + "-" + singer, and the address (moved out of `song`).
SongRow songRow(Song&& song);

// "信息：", the title of every box the list menu's commands show.
Text messageBoxTitle();

// "复制成功!!", after a copy.
Text copiedMessage();

// "打开歌曲地址": the address is not one the program opens; the system found no
// program to open it with.
Text addressRefusedMessage();
Text addressNotOpenedMessage();

// "导出列表...": "导出成功!!" with the number of songs written; "导出失败!!"
// with the reason (UTF-8, as the system gives it).
Text exportedMessage(std::size_t songs);
Text exportFailedMessage(const Utf8& reason);
