/*
 * Builds the one shared description of the main window: its caption, control texts and 96-DPI
 * rectangles, list columns, status bar parts, list menu, export dialog and help text. Texts shown
 * to the user pass through a small lambda that converts them to GBK, while ASCII-only strings are
 * stored as written. mainWindowForm keeps the result in a function-local static, so it is built
 * only once.
 */
#include "presenter/window_form.h"

#include "common/gbk.h"

namespace {

WindowForm makeMainWindowForm() {
  const auto gbk = [](std::string_view utf8) { return utf8ToGbk(utf8); };
  // Designated initializers must follow WindowForm's member order, so a field added to the struct
  // has to go in the same position here.
  return {
      .title = "Mernalt Lirvane",
      .outerSize = {489, 314},
      .cannotCreateMessage = gbk("无法创建主窗口。"),
      .titleLabel = {"Lirvane", {256, 0, 216, 32}},
      .numberLabel = {gbk("QQ号码："), {11, 12, 48, 16}},
      .fetchButton = {gbk("音乐获取"), {176, 8, 72, 20}},
      .numberBox = {"513602947", {67, 9, 104, 20}},
      .songList = {5, 39, 475, 225},
      .columns = {{{gbk("歌曲名/歌手"), 140}, {gbk("歌曲地址"), 330}}},
      .statusParts = {{{gbk("状态："), 235},
                       {gbk("歌曲数量："), 150},
                       {gbk("作者：Mernalt"), 97},
                       {"", 50},
                       {"", 486}}},
      .listMenu =
          {
              {gbk("复制歌曲名/歌手"), ListMenuChoice::kCopyTitleSinger},
              {gbk("复制歌曲地址"), ListMenuChoice::kCopyAddress},
              {gbk("全部清空"), ListMenuChoice::kClearAll},
              {},
              {gbk("打开歌曲地址"), ListMenuChoice::kOpenAddress},
              {gbk("导出列表..."), ListMenuChoice::kExportList},
          },
      .listMenuOffset = 3,
      .exportDialog =
          {
              .title = gbk("导出列表"),
              .types =
                  {
                      {gbk("M3U8 播放列表 (*.m3u8)"), "m3u8", ExportFormat::kM3u8},
                      {gbk("CSV 表格 (*.csv)"), "csv", ExportFormat::kCsv},
                      {gbk("文本 (*.txt)"), "txt", ExportFormat::kTsv},
                  },
              .initialType = 1,  // CSV: every spreadsheet program opens it
              .suggestedName = gbk("歌曲列表.csv"),
              .startFolder = UserFolder::kDocuments,
          },
      .commandLineHelp =
          "usage: mernalt-lirvane [--help | --version]\n\n"
          "Opens a window that lists the background music of a QQ Zone space.\n"
          "For the command line, see mernalt-lirvane-cli --help.\n",
  };
}

}  // namespace

const WindowForm& mainWindowForm() {
  // Built on the first call; C++ guarantees that concurrent first calls construct it only once.
  static const WindowForm form = makeMainWindowForm();
  return form;
}
