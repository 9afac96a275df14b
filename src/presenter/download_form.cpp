/*
 * Builds the download window's texts, sizes and menu entries once and hands out that same
 * description afterwards.
 */
#include "presenter/download_form.h"

#include "common/gbk.h"

namespace {

DownloadForm makeDownloadForm() {
  // Menu labels are converted from UTF-8 to GBK; window texts stay Utf8.
  const auto gbk = [](std::string_view utf8) { return utf8ToGbk(utf8); };
  return {
      .title = Utf8("下载"),
      .outerSize = {560, 380},
      .columns =
          {{{Utf8("歌曲"), 220}, {Utf8("大小"), 70}, {Utf8("进度"), 120}, {Utf8("状态"), 120}}},
      .stopButton = Utf8("停止"),
      .openFolderButton = Utf8("打开文件夹"),
      .idleMenu = {{{gbk("下载选中歌曲"), ListMenuChoice::kDownloadSelected},
                    {gbk("全部下载..."), ListMenuChoice::kDownloadAll}}},
      .runningMenu = {{{gbk("停止下载"), ListMenuChoice::kStopDownload},
                       {gbk("显示下载"), ListMenuChoice::kShowDownload}}},
  };
}

}  // namespace

const DownloadForm& downloadForm() {
  // A function-local static, initialized once even when threads race to reach it.
  static const DownloadForm form = makeDownloadForm();
  return form;
}
