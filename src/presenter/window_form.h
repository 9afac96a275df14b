// The main window as every front end draws it: its texts, its controls'
// places at 96 DPI, the list menu and the save dialog for the list.
//
// The Qt window and the Win32 window both build themselves from this one
// description and hold no words of their own, so the two cannot drift
// apart. Texts are GBK, like every text the presenter hands a window; a front
// end converts them for display.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/text.h"
#include "export/list_export.h"
#include "presenter/window_view.h"

// A control's place in the client area at 96 DPI; a front end scales it to
// the DPI it draws at.
struct FormRect {
  int left;
  int top;
  int width;
  int height;
  bool operator==(const FormRect&) const = default;
};

struct FormSize {
  int width;
  int height;
  bool operator==(const FormSize&) const = default;
};

// A control with a text of its own.
struct FormControl {
  Text text;
  FormRect rect;
};

struct FormColumn {
  Text header;
  int width;  // at 96 DPI
};

struct FormStatusPart {
  Text initialText;
  int width;  // at 96 DPI; the parts keep their widths whatever the bar measures
};

// A folder that each front end finds through its own system.
enum class UserFolder {
  kDocuments,  // the user's Documents; the home folder where there is none
};

struct ExportFileType {
  Text filter;         // as the dialog lists it, with its pattern
  std::string suffix;  // added to a name typed without an extension
  ExportFormat format;
};

struct ExportDialogForm {
  Text title;
  std::vector<ExportFileType> types;  // in the order the dialog lists them
  std::size_t initialType;            // the one shown when the dialog opens
  Text suggestedName;
  UserFolder startFolder;
};

struct WindowForm {
  Text title;          // the caption
  FormSize outerSize;  // frame and caption included
  // Shown in a box titled with the caption when the window cannot be made.
  Text cannotCreateMessage;

  // The controls, named as in the program's first form.
  FormControl titleLabel;   // 透明标签2, in red
  FormControl numberLabel;  // 透明标签1, naming the number box
  FormControl fetchButton;  // 按钮1
  FormControl numberBox;    // 编辑框1, with the number it starts with
  FormRect songList;        // 超级列表框1; 状态条1 docks to the client area's bottom
  std::array<FormColumn, 2> columns;
  std::array<FormStatusPart, 5> statusParts;

  // The list menu, in its order. It opens this far right of and below the
  // pointer, at 96 DPI.
  std::vector<ListMenuEntry> listMenu;
  int listMenuOffset;

  ExportDialogForm exportDialog;

  // What `mernalt-lirvane --help` prints.
  std::string commandLineHelp;
};

// Built once, on first use; any thread.
const WindowForm& mainWindowForm();
