#include "win32/download_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "presenter/download_form.h"
#include "presenter/download_texts.h"
#include "win32/control_ids.h"
#include "win32/dpi.h"
#include "win32/folder_dialog.h"
#include "win32/layout.h"
#include "win32/wide_text.h"

namespace {

using namespace win32_ids;

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

// The form's columns: name, size, progress bar, state.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kProgressColumn = 2;
constexpr int kStateColumn = 3;

// The total bar's range: fine enough for any width it is drawn at.
constexpr int kTotalSteps = 1000;

HWND createChild(HWND parent, DWORD exStyle, const wchar_t* className, const wchar_t* text,
                 DWORD style, int id) {
  return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void place(HWND control, const layout::Rect& rect) {
  MoveWindow(control, rect.left, rect.top, rect.width, rect.height, TRUE);
}

// The window's own class, and the common controls' classes it holds: it
// does not count on the program having asked for them.
bool registerClass(HINSTANCE instance, WNDPROC procedure) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kDownloadWindowClass;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::unique_ptr<DownloadWindow> DownloadWindow::create(HINSTANCE instance, HWND owner) {
  static const bool registered = registerClass(instance, windowProc);
  if (!registered) return nullptr;

  std::unique_ptr<DownloadWindow> self(new DownloadWindow(owner));
  const DownloadForm& form = downloadForm();
  CreateWindowExW(kWindowExStyle, kDownloadWindowClass, toWide(form.title).c_str(), kWindowStyle,
                  CW_USEDEFAULT, CW_USEDEFAULT, form.outerSize.width, form.outerSize.height, owner,
                  nullptr, instance, self.get());
  if (self->window_ == nullptr || !self->createControls()) return nullptr;
  self->dpi_ = dpi::ofWindow(self->window_);
  self->placeOverOwner();
  self->applyDpi(self->dpi_);
  return self;
}

DownloadWindow::~DownloadWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

bool DownloadWindow::createControls() {
  const DownloadForm& form = downloadForm();
  // Tab follows creation order: the list, then the buttons.
  list_ = createChild(window_, WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                          LVS_NOSORTHEADER | LVS_OWNERDATA,
                      kDownloadList);
  // The line before the bar: a bar takes its accessible name from the text
  // before it, so it reads as its line does.
  totalLine_ = createChild(window_, 0, WC_STATICW, L"",
                           SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS, kTotalLine);
  totalBar_ = createChild(window_, 0, PROGRESS_CLASSW, L"", PBS_SMOOTH, kTotalBar);
  stopButton_ = createChild(window_, 0, WC_BUTTONW, toWide(form.stopButton).c_str(),
                            WS_TABSTOP | BS_PUSHBUTTON, kStopButton);
  openFolderButton_ = createChild(window_, 0, WC_BUTTONW, toWide(form.openFolderButton).c_str(),
                                  WS_TABSTOP | BS_PUSHBUTTON, kOpenFolderButton);
  for (HWND control : {list_, totalBar_, totalLine_, stopButton_, openFolderButton_}) {
    if (control == nullptr) return false;
  }

  SendMessageW(totalBar_, PBM_SETRANGE32, 0, kTotalSteps);
  ListView_SetExtendedListViewStyle(
      list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < static_cast<int>(form.columns.size()); ++column) {
    std::wstring header = toWide(form.columns[static_cast<std::size_t>(column)].header);
    LVCOLUMNW description{};
    description.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    description.fmt = LVCFMT_LEFT;
    description.pszText = header.data();
    description.iSubItem = column;
    if (ListView_InsertColumn(list_, column, &description) != column) return false;
  }
  painter_.openTheme(list_);
  return true;
}

// As the main window does it: the outer size of the form is at 96 DPI, so
// the client area is what that leaves inside the frame there, scaled to the
// window's DPI. Centred over the main window, and kept on its screen.
void DownloadWindow::placeOverOwner() {
  const FormSize outer96 = downloadForm().outerSize;
  const RECT frame96 =
      dpi::outerFor(RECT{0, 0, 0, 0}, kWindowStyle, kWindowExStyle, layout::kDesignDpi);
  const RECT client{0, 0, layout::scaled(outer96.width - (frame96.right - frame96.left), dpi_),
                    layout::scaled(outer96.height - (frame96.bottom - frame96.top), dpi_)};
  const RECT outer = dpi::outerFor(client, kWindowStyle, kWindowExStyle, dpi_);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;

  RECT ownerRect{};
  GetWindowRect(owner_, &ownerRect);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const int x = std::clamp<int>((ownerRect.left + ownerRect.right - width) / 2, work.left,
                                std::max<int>(work.left, work.right - width));
  const int y = std::clamp<int>((ownerRect.top + ownerRect.bottom - height) / 2, work.top,
                                std::max<int>(work.top, work.bottom - height));
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DownloadWindow::applyDpi(int dpi) {
  dpi_ = dpi;
  LOGFONTW description = dpi::messageFont(dpi);
  const HFONT font = CreateFontIndirectW(&description);
  for (HWND control : {list_, totalBar_, totalLine_, stopButton_, openFolderButton_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  const DownloadForm& form = downloadForm();
  for (std::size_t column = 0; column < form.columns.size(); ++column) {
    ListView_SetColumnWidth(list_, static_cast<int>(column),
                            layout::scaled(form.columns[column].width, dpi));
  }
  layOut();
}

void DownloadWindow::layOut() {
  RECT client{};
  GetClientRect(window_, &client);
  const layout::DownloadLayout placed =
      layout::downloadLayout({client.right - client.left, client.bottom - client.top}, dpi_);
  place(list_, placed.list);
  place(totalBar_, placed.totalBar);
  place(totalLine_, placed.totalLine);
  place(stopButton_, placed.stopButton);
  place(openFolderButton_, placed.openFolderButton);
}

bool DownloadWindow::preTranslate(MSG& message) {
  if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
    return false;
  }
  // Tab and Shift+Tab through the controls; Esc becomes IDCANCEL.
  return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK DownloadWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<DownloadWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DownloadWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->handle(message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT DownloadWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.hwndFrom != list_) return 0;
      switch (header.code) {
        case NM_CUSTOMDRAW:
          return onCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        case LVN_GETDISPINFOW:
          fillCell(reinterpret_cast<NMLVDISPINFOW*>(lParam)->item);
          return 0;
        case LVN_ODFINDITEMW:
          return -1;  // no type-ahead search in the list
        default:
          return 0;
      }
    }
    case WM_SIZE:
      if (list_ != nullptr) layOut();
      return 0;
    case WM_ACTIVATE:
      onActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_CLOSE:  // the download goes on; 显示下载 brings the window back
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_THEMECHANGED:
      painter_.openTheme(list_);
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      applyDpi(LOWORD(wParam));
      return 0;
    }
    case WM_NCDESTROY:
      // With the main window: whatever the presenter still asks of it is
      // drawn nowhere.
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DefWindowProcW(window_, message, wParam, lParam);
      window_ = list_ = totalBar_ = totalLine_ = stopButton_ = openFolderButton_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void DownloadWindow::onCommand(int id, int code) {
  switch (id) {
    case kStopButton:
      if (code == BN_CLICKED && events_.stopClicked) events_.stopClicked();
      break;
    case kOpenFolderButton:
      if (code == BN_CLICKED && events_.openFolderClicked) events_.openFolderClicked();
      break;
    case IDCANCEL:  // Esc: as the close button
      ShowWindow(window_, SW_HIDE);
      break;
    default:
      break;
  }
}

// The focus goes back where it was when the window was left; the first time,
// and when that control is greyed or gone, to the list, whose rows a screen
// reader then reads.
void DownloadWindow::onActivate(bool active) {
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) focusWhenDeactivated_ = focus;
    return;
  }
  const bool usable = focusWhenDeactivated_ != nullptr && IsWindow(focusWhenDeactivated_) &&
                      IsWindowEnabled(focusWhenDeactivated_);
  SetFocus(usable ? focusWhenDeactivated_ : list_);
}

// The progress column is drawn here, every other cell by the list.
LRESULT DownloadWindow::onCustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
      if (draw.iSubItem != kProgressColumn || row >= rows_.size()) return CDRF_DODEFAULT;
      RECT cell{};
      ListView_GetSubItemRect(list_, static_cast<int>(row), kProgressColumn, LVIR_BOUNDS, &cell);
      const double progress = rows_[row].state.progress;
      painter_.paint(draw.nmcd.hdc, cell, progress, percentText(progress));
      return CDRF_SKIPDEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// The list asks for each cell it shows (or a screen reader reads) as it
// needs it, so that a download of any length starts at once.
void DownloadWindow::fillCell(LVITEMW& item) const {
  if ((item.mask & LVIF_TEXT) == 0) return;
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows_.size()) return;
  const Row& row = rows_[static_cast<std::size_t>(item.iItem)];
  switch (item.iSubItem) {
    case kNameColumn:
      copyInto(item.pszText, item.cchTextMax, toWide(row.name));
      break;
    case kSizeColumn:
      copyInto(item.pszText, item.cchTextMax, toWide(row.state.size));
      break;
    case kProgressColumn:
      copyInto(item.pszText, item.cchTextMax, percentText(row.state.progress));
      break;
    case kStateColumn:
      copyInto(item.pszText, item.cchTextMax, toWide(row.state.state));
      break;
    default:
      copyInto(item.pszText, item.cchTextMax, L"");
      break;
  }
}

void DownloadWindow::startDownloadWindow(const std::vector<Utf8>& names) {
  if (window_ == nullptr) return;
  DownloadRowState waiting;
  waiting.state = waitingState();
  rows_.clear();
  rows_.reserve(names.size());
  for (const Utf8& name : names) rows_.push_back({name, waiting});
  // A new download's rows in place of the last one's, none selected.
  ListView_DeleteAllItems(list_);
  ListView_SetItemCountEx(list_, static_cast<int>(rows_.size()), 0);

  SendMessageW(totalBar_, PBM_SETPOS, 0, 0);
  SetWindowTextW(totalLine_, L"");
  EnableWindow(stopButton_, TRUE);
  showDownloadWindow();
}

// The first time over the main window where it is then, later where the
// user left it.
void DownloadWindow::showDownloadWindow() {
  if (window_ == nullptr) return;
  if (!shownBefore_) placeOverOwner();
  shownBefore_ = true;
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
}

// Only the rows given: each row's three cells and its bar.
void DownloadWindow::updateDownloadWindow(const DownloadUpdate& update) {
  if (window_ == nullptr) return;
  for (const auto& [index, state] : update.rows) {
    if (index >= rows_.size()) continue;
    rows_[index].state = state;
    const int row = static_cast<int>(index);
    ListView_RedrawItems(list_, row, row);
  }
  const double total = std::clamp(update.total, 0.0, 1.0);
  SendMessageW(totalBar_, PBM_SETPOS, static_cast<WPARAM>(total * kTotalSteps), 0);
  SetWindowTextW(totalLine_, toWide(update.totalLine).c_str());
}

// The focus moves off the button it greys, so the keyboard keeps a place.
void DownloadWindow::downloadEnded() {
  if (window_ == nullptr) return;
  if (GetFocus() == stopButton_) SetFocus(openFolderButton_);
  EnableWindow(stopButton_, FALSE);
}

void DownloadWindow::setTaskbarProgress(std::optional<double> fraction) { taskbar_.show(fraction); }

std::optional<std::filesystem::path> DownloadWindow::askDownloadFolder() {
  return askFolder(owner_);
}

bool DownloadWindow::openFolder(const std::filesystem::path& folder) {
  const HINSTANCE result =
      ShellExecuteW(owner_, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}
