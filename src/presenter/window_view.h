// WindowView: the main window as the presenter sees it.
//
// Each front end (the Qt window, the Win32 window) implements it and only
// draws: every decision about what to show is the presenter's. All texts are
// GBK. Every operation is called on the GUI thread only.
#pragma once

#include <array>
#include <vector>

#include "common/text.h"

// One row of the result list: "title-singer" and the song's address.
using SongRow = std::array<Text, 2>;

// What the user chose from the list menu.
enum class ListMenuChoice { kNone, kCopyTitleSinger, kCopyAddress, kClearAll };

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

  // Pops the list menu up at the pointer, its three items all enabled or all
  // greyed, and returns once it has closed: what was chosen, kNone when
  // nothing (or a greyed item) was.
  virtual ListMenuChoice popUpListMenu(bool itemsEnabled) = 0;

  // Replaces the clipboard's content; true when the clipboard now holds the text.
  virtual bool setClipboardText(const Text& text) = 0;

  // A modal box with one OK button and no icon; returns once it is dismissed.
  virtual void showMessage(const Text& text, const Text& title) = 0;
};
