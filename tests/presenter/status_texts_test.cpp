/*
 * Checks the main window's GBK status and message texts by converting each to UTF-8 and comparing.
 * It covers the closing status after a fetch for every outcome, a song's status line and list row,
 * and the fixed short texts. Compile-time checks keep the GBK Text and UTF-8 Utf8 types from
 * converting into one another.
 */
#include "presenter/status_texts.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "common/gbk.h"

namespace {

// GBK and UTF-8 cannot be mixed by accident: neither kind of text turns into
// the other, so a system's UTF-8 reason cannot reach a GBK message unconverted.
static_assert(!std::is_convertible_v<Utf8, Text> && !std::is_convertible_v<Text, Utf8>);
// exportFailedMessage takes only Utf8, so a reason must reach it as UTF-8 and cannot be passed as
// GBK Text.
static_assert(!std::is_invocable_v<decltype(&exportFailedMessage), Text>);
static_assert(std::is_invocable_v<decltype(&exportFailedMessage), Utf8>);

TEST(StatusTexts, ClosingStatusForEveryOutcome) {
  struct Case {
    const char* name;
    Text box;  // GBK
    FetchOutcome outcome;
    std::string expected;  // UTF-8
  };
  // The number appears exactly as typed, spaces kept and nothing when empty. nothingFound closes
  // the same way as done(0), and each FetchFailure has its own short reason, with kHttpStatus
  // carrying its code.
  const Case cases[] = {
      {"done", "513602947", FetchOutcome::done(3), "QQ:513602947获取完成!!空间音乐总数:3"},
      {"done without songs", "1", FetchOutcome::done(0), "QQ:1获取完成!!空间音乐总数:0"},
      {"large count in plain decimal", "1", FetchOutcome::done(123456),
       "QQ:1获取完成!!空间音乐总数:123456"},
      {"empty page", "1", FetchOutcome::nothingFound(), "QQ:1获取完成!!空间音乐总数:0"},
      {"box shown untrimmed", " 1 ", FetchOutcome::nothingFound(),
       "QQ: 1 获取完成!!空间音乐总数:0"},
      {"empty box", "", FetchOutcome::done(2), "QQ:获取完成!!空间音乐总数:2"},
      {"cannot connect", "1", FetchOutcome::failed(FetchFailure::kCannotConnect),
       "QQ:1获取失败!!无法连接"},
      {"timed out", "1", FetchOutcome::failed(FetchFailure::kTimedOut), "QQ:1获取失败!!超时"},
      {"broken", "1", FetchOutcome::failed(FetchFailure::kBroken), "QQ:1获取失败!!传输中断"},
      {"too large", "1", FetchOutcome::failed(FetchFailure::kTooLarge), "QQ:1获取失败!!响应过大"},
      {"http status", "1", FetchOutcome::failed(FetchFailure::kHttpStatus, 404),
       "QQ:1获取失败!!HTTP 404"},
      {"invalid address", "1", FetchOutcome::failed(FetchFailure::kInvalidAddress),
       "QQ:1获取失败!!地址无效"},
      {"engine limit", "1", FetchOutcome::failed(FetchFailure::kEngineLimit),
       "QQ:1获取失败!!解析超限"},
      {"not an http answer", "1", FetchOutcome::failed(FetchFailure::kInvalidResponse),
       "QQ:1获取失败!!响应无效"},
      {"redirect loop", "1", FetchOutcome::failed(FetchFailure::kTooManyRedirects),
       "QQ:1获取失败!!重定向过多"},
      {"search failed", "1", FetchOutcome::failed(FetchFailure::kSearchFailed),
       "QQ:1获取失败!!解析失败"},
      {"no worker thread", "1", FetchOutcome::failed(FetchFailure::kCannotStart),
       "QQ:1获取失败!!无法启动"},
      // A lead byte left hanging would pair with the first byte of "获取".
      {"dangling lead byte left out", "1\xB0", FetchOutcome::done(1),
       "QQ:1获取完成!!空间音乐总数:1"},
      {"GBK box", utf8ToGbk("号码"), FetchOutcome::done(1), "QQ:号码获取完成!!空间音乐总数:1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkToUtf8(closingStatus(c.box, c.outcome)).str(), c.expected) << "case: " << c.name;
  }
}

TEST(StatusTexts, SongStatusAndRow) {
  struct Case {
    Song song;
    std::string status;  // UTF-8
    SongRow row;
  };
  // A song's status puts title before singer around a full-width dash, then the address; its row
  // joins title and singer with a plain hyphen. With every field empty, the separators still
  // appear.
  const Case cases[] = {
      {{utf8ToGbk("周杰伦"), utf8ToGbk("晴天"), "http://m/1.mp3"},
       "晴天 － 周杰伦  地址:http://m/1.mp3",
       {utf8ToGbk("晴天-周杰伦"), "http://m/1.mp3"}},
      {{"", "", ""}, " －   地址:", {"-", ""}},
  };
  // Each case is copied so that songRow can be handed its song by move.
  for (Case c : cases) {
    EXPECT_EQ(gbkToUtf8(songStatus(c.song)).str(), c.status);
    EXPECT_EQ(songRow(std::move(c.song)), c.row) << c.status;
  }
  EXPECT_EQ(gbkToUtf8(fetchingStatus()).str(), "获取中..");
  EXPECT_EQ(gbkToUtf8(copiedMessage()).str(), "复制成功!!");
  EXPECT_EQ(gbkToUtf8(messageBoxTitle()).str(), "信息：");
}

}  // namespace
