/*
 * Produces the GBK strings for the main window's fetch status, its song rows and the list menu's
 * message boxes. Each fixed phrase is converted from UTF-8 to GBK only once, in a function-local
 * static built on first use. Each function returns a copy of a phrase or joins it with values
 * taken from the song or the fetch outcome.
 */
#include "presenter/status_texts.h"

#include <string>
#include <utility>

#include "common/gbk.h"

namespace {

// The program's words, converted to GBK once.
struct Words {
  Text fetching = utf8ToGbk("获取中..");
  Text done = utf8ToGbk("获取完成!!空间音乐总数:");
  Text failed = utf8ToGbk("获取失败!!");
  Text songDash = utf8ToGbk(" － ");  // U+FF0D, the full-width hyphen-minus
  Text address = utf8ToGbk("  地址:");
  Text cannotConnect = utf8ToGbk("无法连接");
  Text timedOut = utf8ToGbk("超时");
  Text broken = utf8ToGbk("传输中断");
  Text tooLarge = utf8ToGbk("响应过大");
  Text invalidAddress = utf8ToGbk("地址无效");
  Text engineLimit = utf8ToGbk("解析超限");
  Text invalidResponse = utf8ToGbk("响应无效");
  Text tooManyRedirects = utf8ToGbk("重定向过多");
  Text searchFailed = utf8ToGbk("解析失败");
  Text cannotStart = utf8ToGbk("无法启动");
  Text copied = utf8ToGbk("复制成功!!");
  Text boxTitle = utf8ToGbk("信息：");
  Text addressRefused = utf8ToGbk("只能打开 http:// 或 https:// 开头的歌曲地址，这个地址未打开。");
  Text addressNotOpened = utf8ToGbk("没有找到能打开歌曲地址的程序。");
  Text exported = utf8ToGbk("导出成功!!歌曲数量:");
  Text exportFailed = utf8ToGbk("导出失败!!");
};

const Words& words() {
  // A function-local static is initialised when first called, not at program start, and C++ makes
  // that first initialisation happen once even across threads.
  static const Words instance;
  return instance;
}

}  // namespace

Text failureReason(const FetchOutcome& outcome) {
  const Words& w = words();
  switch (outcome.failure) {
    case FetchFailure::kCannotConnect:
      return w.cannotConnect;
    case FetchFailure::kTimedOut:
      return w.timedOut;
    case FetchFailure::kBroken:
      return w.broken;
    case FetchFailure::kTooLarge:
      return w.tooLarge;
    case FetchFailure::kHttpStatus:
      // The status is appended as ASCII digits, which GBK encodes unchanged.
      return "HTTP " + std::to_string(outcome.httpStatus);
    case FetchFailure::kInvalidAddress:
      return w.invalidAddress;
    case FetchFailure::kEngineLimit:
      return w.engineLimit;
    case FetchFailure::kInvalidResponse:
      return w.invalidResponse;
    case FetchFailure::kTooManyRedirects:
      return w.tooManyRedirects;
    case FetchFailure::kSearchFailed:
      return w.searchFailed;
    case FetchFailure::kCannotStart:
      return w.cannotStart;
  }
  // Reached only for a failure value outside the listed enumerators; such a value is reported as a
  // broken transfer.
  return w.broken;
}

Text fetchingStatus() { return words().fetching; }

Text songStatus(const Song& song) {
  const Words& w = words();
  return song.title + w.songDash + song.singer + w.address + song.address;
}

Text closingStatus(const Text& numberBox, const FetchOutcome& outcome) {
  const Words& w = words();
  Text status = "QQ:" + withoutDanglingLeadByte(numberBox);
  switch (outcome.kind) {
    case FetchOutcome::Kind::kDone:
      return status + w.done + std::to_string(outcome.songs);
    case FetchOutcome::Kind::kNothingFound:
      // kNothingFound reports a total of zero under the done wording, not a failure.
      return status + w.done + "0";
    case FetchOutcome::Kind::kFailed:
      return status + w.failed + failureReason(outcome);
  }
  return status;
}

// Title and singer are joined with an ASCII hyphen, unlike the full-width dash of songStatus; the
// address is moved out, while title and singer are copied into the new text.
SongRow songRow(Song&& song) { return {song.title + "-" + song.singer, std::move(song.address)}; }

Text copiedMessage() { return words().copied; }

Text messageBoxTitle() { return words().boxTitle; }

Text addressRefusedMessage() { return words().addressRefused; }

Text addressNotOpenedMessage() { return words().addressNotOpened; }

Text exportedMessage(std::size_t songs) { return words().exported + std::to_string(songs); }

// The UTF-8 reason is converted to GBK before it is appended, so the whole message uses one
// encoding.
Text exportFailedMessage(const Utf8& reason) { return words().exportFailed + utf8ToGbk(reason); }
