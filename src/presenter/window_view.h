// WindowView: the main window as the presenter sees it.
//
// Each front end (the Qt window, the Win32 window) implements it and only
// draws: every decision about what to show is the presenter's. All texts are
// GBK. Every operation is called on the GUI thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/song_row.h"
#include "common/text.h"
#include "export/list_export.h"

// What the user chose from the list menu, in the menu's order.
enum class ListMenuChoice {
  kNone,
  kCopyTitleSinger,  // "复制歌曲名/歌手"
  kCopyAddress,      // "复制歌曲地址"
  kClearAll,         // "全部清空"
  // below a separator
  kOpenAddress,  // "打开歌曲地址"
  kExportList,   // "导出列表..."
  // below a second separator, while no download runs
  kDownloadSelected,  // "下载选中歌曲"
  kDownloadAll,       // "全部下载..."
  // in their place while a download runs
  kStopDownload,  // "停止下载"
  kShowDownload,  // "显示下载"
};

// One line of the list menu: an item, or a separator between two groups.
struct ListMenuEntry {
  Text text;                                      // empty for a separator
  ListMenuChoice choice = ListMenuChoice::kNone;  // what picking the item means
  bool isSeparator() const { return choice == ListMenuChoice::kNone; }
};

// A line of the list menu as it pops up now: the presenter decides which
// items there are and which are greyed.
struct ListMenuItem {
  ListMenuEntry entry;
  bool enabled = true;
};

// Where the user chose to save the list: the file, and the format of the file
// type picked in the save dialog.
struct ExportTarget {
  std::filesystem::path path;
  ExportFormat format = ExportFormat::kCsv;
};

class WindowView {
 public:
  virtual ~WindowView() = default;

  // 编辑框1, the number box: its whole current text, and replacing it.
  virtual Text numberBoxText() const = 0;
  virtual void setNumberBoxText(const Text& text) = 0;

  // 状态条1: replaces the text of part 0, the leftmost part.
  virtual void setStatusText(const Text& text) = 0;

  // 超级列表框1, the result list. Rows and columns count from 0.
  virtual int rowCount() const = 0;
  virtual int selectedRow() const = 0;  // -1 when no row is selected
  // "" for a missing row or column.
  virtual Text cellText(int row, int column) const = 0;
  // Adds the rows after the last one, announced to the screen in one go.
  virtual void appendRows(std::vector<SongRow> rows) = 0;
  virtual void deleteAllRows() = 0;

  // Pops the list menu up at the pointer, its five items all enabled or all
  // greyed, and returns once it has closed: what was chosen, kNone when
  // nothing (or a greyed item) was.
  virtual ListMenuChoice popUpListMenu(bool itemsEnabled) = 0;

  // Pops up the list menu with exactly `items`, in their order (separators
  // included), and returns what was chosen: kNone when nothing (or a greyed
  // item) was. The presenter calls this one. Until a window draws the
  // download items itself, it shows its five items as before, enabled as
  // the first item is.
  virtual ListMenuChoice popUpListMenuItems(const std::vector<ListMenuItem>& items) {
    return popUpListMenu(!items.empty() && items.front().enabled);
  }

  // Hands `url` (http or https, ASCII only, already checked) to the system's
  // default handler for it; true when the system took it.
  virtual bool openAddress(const std::string& url) = 0;

  // The save dialog for the list, offering the three formats; nullopt when
  // the user cancels it.
  virtual std::optional<ExportTarget> askExportTarget() = 0;

  // Replaces the clipboard's content; true when the clipboard now holds the text.
  virtual bool setClipboardText(const Text& text) = 0;

  // A modal box with one OK button and no icon; returns once it is dismissed.
  virtual void showMessage(const Text& text, const Text& title) = 0;
};
