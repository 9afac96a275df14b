/*
 * Builds and drives the main window: a fixed-size frame holding two labels, a number box, a fetch
 * button, a virtual song list and a status bar, placed from mainWindowForm() and scaled to the
 * window's DPI. create registers the class and creates the window with this object as its create
 * parameter, so windowProc can route messages to handle. It then makes the task queue, the
 * controls and the DPI layout, in that order. User actions leave through events_, and the
 * presenter-facing methods read or set the number box, status text, rows, clipboard, popup menu
 * and dialogs. Tasks from other threads run in the message loop's idle moment, or on a timer while
 * a modal loop runs.
 */
#include "win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <thread>

#include "presenter/number_box_filter.h"
#include "presenter/window_form.h"
#include "win32/control_ids.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/list_menu.h"
#include "win32/wide_text.h"

namespace {

using namespace win32_ids;

// The task queue's wake-up: tasks are waiting. The message loop runs them
// once its queue is empty (after input and painting).
constexpr UINT kTasksWaiting = WM_APP + 1;
// Runs waiting tasks while a modal loop (a menu, a message box, a drag of the
// caption), which the program does not run itself, has the thread.
constexpr UINT_PTR kTaskTimer = 1;
// Identifies the number box's subclass; numberBoxProc removes it with the same id on WM_NCDESTROY.
constexpr UINT_PTR kNumberBoxSubclass = 1;

// No thick frame and no maximize box, so the window cannot be resized. The same style pair goes to
// dpi::outerFor, so the frame measured matches the real one.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

// Used by WM_CTLCOLORSTATIC for the title label only; the number label is drawn black.
constexpr COLORREF kTitleColour = RGB(255, 0, 0);

// The longest path Windows takes, \\?\ names included.
constexpr std::size_t kLongestPath = 32768;

// Yields the folder only when it exists as a directory. The string is freed whether or not the
// lookup succeeded, and freeing null does nothing.
std::optional<std::wstring> knownFolder(const KNOWNFOLDERID& id) {
  PWSTR found = nullptr;
  std::optional<std::wstring> path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found))) {
    const DWORD attributes = GetFileAttributesW(found);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      path = found;
    }
  }
  CoTaskMemFree(found);
  return path;
}

// As the Qt window finds it: the folder, else the user's home folder.
std::optional<std::wstring> userFolder(UserFolder folder) {
  // Any folder other than kDocuments, and a missing Documents folder, both lead to the profile
  // folder; when that is missing too, the dialog gets no starting folder.
  switch (folder) {
    case UserFolder::kDocuments:
      if (auto documents = knownFolder(FOLDERID_Documents)) return documents;
      break;
  }
  return knownFolder(FOLDERID_Profile);
}

// Children start at zero size; applyDpi places them. The id goes in as the menu handle, so
// WM_COMMAND and WM_NOTIFY can name the control.
HWND createChild(HWND parent, DWORD exStyle, const wchar_t* className, const wchar_t* text,
                 DWORD style, int id) {
  return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// TRUE repaints the control at its new place.
void place(HWND control, const layout::Rect& rect) {
  MoveWindow(control, rect.left, rect.top, rect.width, rect.height, TRUE);
}

}  // namespace

std::unique_ptr<MainWindow> MainWindow::create(HINSTANCE instance) {
  // Runs once per process, with the first caller's instance. A class that is already registered
  // counts as success.
  static const bool registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return nullptr;

  // The window procedure stores the handle in window_ during WM_NCCREATE, so a null window_ here
  // means creation failed. On any later failure, the returned null destroys self, and the
  // destructor destroys the window.
  std::unique_ptr<MainWindow> self(new MainWindow);
  const WindowForm& form = mainWindowForm();
  CreateWindowExW(kWindowExStyle, kWindowClass, toWide(form.title).c_str(), kWindowStyle,
                  CW_USEDEFAULT, CW_USEDEFAULT, form.outerSize.width, form.outerSize.height,
                  nullptr, nullptr, instance, self.get());
  if (self->window_ == nullptr) return nullptr;
  // Made after the window exists, because its wake-up is posted to that window.
  self->tasks_ = std::make_unique<GuiTaskQueue>(
      [window = self->window_] { PostMessageW(window, kTasksWaiting, 0, 0); });
  if (!self->createControls()) return nullptr;
  // The DPI is read only once the window exists. placeOnScreen uses dpi_, and applyDpi then places
  // the controls at it.
  self->dpi_ = dpi::ofWindow(self->window_);
  self->placeOnScreen();
  self->applyDpi(self->dpi_);
  return self;
}

// WM_NCDESTROY resets window_ to null, so a window the user already closed is not destroyed twice.
MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

bool MainWindow::createControls() {
  const WindowForm& form = mainWindowForm();
  // Tab follows creation order: list, number box, button, and round again.
  titleLabel_ = createChild(window_, 0, WC_STATICW, toWide(form.titleLabel.text).c_str(),
                            SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, kTitleLabel);
  numberLabel_ = createChild(window_, 0, WC_STATICW, toWide(form.numberLabel.text).c_str(),
                             SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kNumberLabel);
  // The status bar, like the labels, has no WS_TABSTOP, so Tab skips it.
  statusBar_ = createChild(window_, 0, STATUSCLASSNAMEW, L"", SBARS_TOOLTIPS, kStatusBar);
  songList_ = createChild(window_, WS_EX_STATICEDGE, WC_LISTVIEWW, L"",
                          WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA, kSongList);
  numberBox_ = createChild(window_, WS_EX_CLIENTEDGE, WC_EDITW, toWide(form.numberBox.text).c_str(),
                           WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, kNumberBox);
  fetchButton_ = createChild(window_, 0, WC_BUTTONW, toWide(form.fetchButton.text).c_str(),
                             WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, kFetchButton);
  // One missing control fails the whole window.
  for (HWND control : {titleLabel_, numberLabel_, statusBar_, songList_, numberBox_, fetchButton_}) {
    if (control == nullptr) return false;
  }

  // Set at 96 DPI so the texts below have parts to go into; applyDpi sets the real widths
  // afterwards.
  setStatusParts(layout::kDesignDpi);
  for (std::size_t part = 0; part < form.statusParts.size(); ++part) {
    SendMessageW(statusBar_, SB_SETTEXTW, part,
                 reinterpret_cast<LPARAM>(toWide(form.statusParts[part].initialText).c_str()));
  }

  // With LVS_OWNERDATA the list holds no items of its own: it asks for each cell's text through
  // LVN_GETDISPINFOW, and fillCell answers from rows_.
  ListView_SetExtendedListViewStyle(songList_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                   LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < static_cast<int>(form.columns.size()); ++column) {
    const FormColumn& shown = form.columns[static_cast<std::size_t>(column)];
    std::wstring header = toWide(shown.header);
    LVCOLUMNW description{};
    description.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    description.fmt = LVCFMT_LEFT;
    description.cx = shown.width;
    description.pszText = header.data();
    description.iSubItem = column;
    // The insert returns the index it used, so any other index counts as failure. Widths here are
    // at 96 DPI; applyDpi rescales them.
    if (ListView_InsertColumn(songList_, column, &description) != column) return false;
  }

  // From here on, each character typed into the number box passes through numberBoxProc first.
  SetWindowSubclass(numberBox_, numberBoxProc, kNumberBoxSubclass, reinterpret_cast<DWORD_PTR>(this));

  // Row 0 holds the large icon's size and row 1 the small one's, loaded from the same resource at
  // each size.
  const int iconSizes[2][2] = {{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
                               {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}};
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (int size = 0; size < 2; ++size) {
    // LR_SHARED leaves the icon to the system, so it is never destroyed here.
    const auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                    iconSizes[size][0], iconSizes[size][1], LR_SHARED));
    if (icon != nullptr) SendMessageW(window_, WM_SETICON, size == 0 ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  return true;
}

// The outer size is 489 x 314 at 96 DPI: the client area is what that leaves
// inside the frame there, scaled to the window's DPI, with the frame of that
// DPI around it. Centred on the primary screen, each quotient truncated.
void MainWindow::placeOnScreen() {
  // For example, a client of 483 x 285 at 96 DPI becomes 725 x 428 at 144 DPI. scaled rounds 724.5
  // and 427.5 up, and the frame measured at 144 DPI is added around it.
  const FormSize outer96 = mainWindowForm().outerSize;
  // An empty client rectangle yields the frame alone: its width and height are the frame's
  // thickness at 96 DPI.
  const RECT frame96 = dpi::outerFor(RECT{0, 0, 0, 0}, kWindowStyle, kWindowExStyle, layout::kDesignDpi);
  const int clientWidth = outer96.width - (frame96.right - frame96.left);
  const int clientHeight = outer96.height - (frame96.bottom - frame96.top);
  const RECT client{0, 0, layout::scaled(clientWidth, dpi_), layout::scaled(clientHeight, dpi_)};
  const RECT outer = dpi::outerFor(client, kWindowStyle, kWindowExStyle, dpi_);
  const layout::Size size{outer.right - outer.left, outer.bottom - outer.top};
  // The primary screen's size is used. A 500 x 330 window on 1920 x 1080 lands at (710, 375).
  const auto [x, y] = layout::centredOnScreen(
      size, {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  // No activation, since the window is still hidden at this point.
  SetWindowPos(window_, nullptr, x, y, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::applyDpi(int dpi) {
  dpi_ = dpi;
  LOGFONTW description = dpi::messageFont(dpi);
  // The new font is created and handed to every control before the old one is deleted, so no
  // control is left holding a deleted font.
  const HFONT font = CreateFontIndirectW(&description);
  for (HWND control : {titleLabel_, numberLabel_, statusBar_, songList_, numberBox_, fetchButton_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;

  const WindowForm& form = mainWindowForm();
  place(titleLabel_, layout::scaled(form.titleLabel.rect, dpi));
  place(numberLabel_, layout::scaled(form.numberLabel.rect, dpi));
  place(fetchButton_, layout::scaled(form.fetchButton.rect, dpi));
  place(numberBox_, layout::scaled(form.numberBox.rect, dpi));
  // The list's rectangle is taken from the form's 96-DPI layout like the other controls; only the
  // status bar docks itself.
  place(songList_, layout::scaled(form.songList, dpi));
  for (std::size_t column = 0; column < form.columns.size(); ++column) {
    ListView_SetColumnWidth(songList_, static_cast<int>(column),
                            layout::scaled(form.columns[column].width, dpi));
  }

  setStatusParts(dpi);
  SendMessageW(statusBar_, WM_SIZE, 0, 0);  // docks to the bottom at its font's height
}

// Changing the widths keeps the parts' texts.
void MainWindow::setStatusParts(int dpi) {
  // Right edges are cumulative, so each part's width is the difference between neighbouring edges.
  const auto edges = layout::statusPartRightEdges(mainWindowForm().statusParts, dpi);
  SendMessageW(statusBar_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

RunOnGuiThread MainWindow::guiThreadRunner() {
  GuiTaskQueue* queue = tasks_.get();
  // The runner holds only the queue's address, so it must not run after this window has been
  // destroyed.
  return [queue](std::function<void()> task) { queue->post(std::move(task)); };
}

void MainWindow::show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

bool MainWindow::preTranslate(MSG& message) {
  // The idle moment of the loop runs the tasks.
  if (message.hwnd == window_ && message.message == kTasksWaiting) return true;
  // Messages for other windows, such as the download window, pass through untouched.
  const bool ours = message.hwnd == window_ || IsChild(window_, message.hwnd);
  if (!ours) return false;
  // Enter means nothing here: it neither presses the button nor moves on.
  if ((message.message == WM_KEYDOWN || message.message == WM_CHAR) && message.wParam == VK_RETURN) {
    return true;
  }
  // Tab and Shift+Tab through the controls; Esc becomes IDCANCEL.
  return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no pointer stored yet and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->handle(message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
    // Only the two labels are coloured; a transparent text background on the button-face brush
    // makes them blend with the window.
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != titleLabel_ && control != numberLabel_) break;
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, control == titleLabel_ ? kTitleColour : RGB(0, 0, 0));
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      onActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    // The status bar re-docks itself to the new client width.
    case WM_SIZE:
      if (statusBar_ != nullptr) SendMessageW(statusBar_, WM_SIZE, 0, 0);
      return 0;
    case WM_DPICHANGED: {
      // The suggested rectangle is applied before the controls are re-laid out. LOWORD(wParam) is
      // the new horizontal DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      applyDpi(LOWORD(wParam));
      return 0;
    }
    case kTasksWaiting:
      // Only a modal loop (a menu, a message box, a drag of the caption)
      // dispatches this; a timer then stands in for the idle moment.
      SetTimer(window_, kTaskTimer, USER_TIMER_MINIMUM, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam != kTaskTimer) break;
      if (!tasks_->runWaiting()) KillTimer(window_, kTaskTimer);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kTaskTimer);
      // The closing event runs while the window still exists, before the quit message ends the
      // loop.
      if (events_.closing) events_.closing();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // Later messages find no object and go straight to DefWindowProcW.
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::onCommand(int id, int code) {
  switch (id) {
    case kFetchButton:
      if (code == BN_CLICKED && events_.fetchClicked) events_.fetchClicked();
      break;
    case kNumberBox:
      if (code == EN_SETFOCUS && events_.numberBoxFocused) events_.numberBoxFocused();
      break;
    // IsDialogMessageW turns Esc into IDCANCEL; closeOnEsc still checks the modifier keys.
    case IDCANCEL:
      closeOnEsc();
      break;
    default:  // IDOK from Enter among them: nothing
      break;
  }
}

LRESULT MainWindow::onNotify(const NMHDR& header) {
  // Notifications from other controls are ignored.
  if (header.hwndFrom != songList_) return 0;
  switch (header.code) {
    case NM_RCLICK:
      if (events_.listRightClicked) events_.listRightClicked();
      return 0;
    case LVN_GETDISPINFOW:
      fillCell(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
      return 0;
    case LVN_ODFINDITEMW:
      return -1;  // no type-ahead search in the list
    default:
      return 0;
  }
}

// Only text is ever supplied. The cell's text goes into the list's own buffer of cchTextMax
// characters.
void MainWindow::fillCell(NMLVDISPINFOW& request) const {
  LVITEMW& item = request.item;
  if ((item.mask & LVIF_TEXT) == 0) return;
  copyInto(item.pszText, item.cchTextMax, toWide(cellText(item.iItem, item.iSubItem)));
}

// The focus goes back where it was when the window was left; the first time,
// and whenever that control is gone, to the list.
void MainWindow::onActivate(bool active) {
  if (!active) {
    const HWND focus = GetFocus();
    // Only a focus inside this window is remembered; focus in another window leaves the last one
    // as it was.
    if (focus != nullptr && IsChild(window_, focus)) focusWhenDeactivated_ = focus;
    return;
  }
  // IsWindow guards against a remembered control that has since been destroyed.
  const bool remembered = focusWhenDeactivated_ != nullptr && IsWindow(focusWhenDeactivated_);
  SetFocus(remembered ? focusWhenDeactivated_ : songList_);
}

// Esc closes the window like its close button, but not with Shift, Ctrl or Alt.
void MainWindow::closeOnEsc() {
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
    // A negative state means the key is down.
    if (GetKeyState(key) < 0) return;
  }
  // Posted, so the close goes the same way as the caption's close button, after this message
  // returns.
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK MainWindow::numberBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR) {
  // A character that numberBoxTakes refuses is swallowed: the edit control never sees it.
  if (message == WM_CHAR && !numberBoxTakes(static_cast<char32_t>(wParam))) return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, numberBoxProc, id);
  return DefSubclassProc(box, message, wParam, lParam);
}

Text MainWindow::numberBoxText() const {
  // Room for the terminator. The string is then cut to the count actually copied, which can be
  // shorter if the text changed in between.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(numberBox_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(numberBox_, text.data(), static_cast<int>(text.size()))));
  return fromWide(text);
}

void MainWindow::setNumberBoxText(const Text& text) { SetWindowTextW(numberBox_, toWide(text).c_str()); }

void MainWindow::setStatusText(const Text& text) {
  SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(toWide(text).c_str()));
}

int MainWindow::rowCount() const { return static_cast<int>(rows_.size()); }

int MainWindow::selectedRow() const { return ListView_GetNextItem(songList_, -1, LVNI_SELECTED); }

Text MainWindow::cellText(int row, int column) const {
  // Only columns 0 and 1 have text; anything outside the rows or those columns is empty.
  if (row < 0 || row >= rowCount() || column < 0 || column > 1) return Text();
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void MainWindow::appendRows(std::vector<SongRow> rows) {
  // An empty batch leaves the list untouched.
  if (rows.empty()) return;
  rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  // Only the new count is set. NOINVALIDATEALL redraws only what the change needs, and NOSCROLL
  // keeps the scroll position as rows arrive in slices.
  ListView_SetItemCountEx(songList_, static_cast<int>(rows_.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void MainWindow::deleteAllRows() {
  // The data is cleared along with the list's count, so no later cell request reads a removed row.
  rows_.clear();
  ListView_DeleteAllItems(songList_);
}

// The five items of the window's description, all enabled or all greyed.
ListMenuChoice MainWindow::popUpListMenu(bool itemsEnabled) {
  std::vector<ListMenuItem> items;
  for (const ListMenuEntry& entry : mainWindowForm().listMenu) items.push_back({entry, itemsEnabled});
  return popUpListMenuItems(items);
}

// Beside the pointer, a little below and to the right, as the old window did.
ListMenuChoice MainWindow::popUpListMenuItems(const std::vector<ListMenuItem>& items) {
  POINT at{};
  GetCursorPos(&at);
  // The offset is scaled, so the menu sits the same visual distance from the pointer at any DPI.
  const int offset = layout::scaled(mainWindowForm().listMenuOffset, dpi_);
  return popUpMenuAt(window_, items, {at.x + offset, at.y + offset});
}

bool MainWindow::openAddress(const std::string& url) {
  const std::wstring wide(url.begin(), url.end());  // ASCII: one UTF-16 unit per byte
  const HINSTANCE result = ShellExecuteW(window_, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value above 32.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::optional<ExportTarget> MainWindow::askExportTarget() {
  const ExportDialogForm& form = mainWindowForm().exportDialog;
  // The file types as "text\0pattern\0" pairs, counted from 1 as
  // nFilterIndex counts them.
  std::wstring filters;
  for (const ExportFileType& type : form.types) {
    // Each pair ends in its own null. The string's terminator after the last pair supplies the
    // second null that ends the list.
    filters += toWide(type.filter) + L'\0' + L"*." + toWide(type.suffix) + L'\0';
  }
  const DWORD initialFilter = static_cast<DWORD>(form.initialType + 1);
  const std::wstring title = toWide(form.title);
  const std::wstring defaultSuffix = toWide(form.types[form.initialType].suffix);
  const std::optional<std::wstring> folder = userFolder(form.startFolder);
  std::wstring file = toWide(form.suggestedName);
  // The suggested name is followed by nulls up to the longest path, and the whole buffer is
  // offered to the dialog as room for the chosen name.
  file.resize(kLongestPath, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = initialFilter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder ? folder->c_str() : nullptr;
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  // A name without an extension gets the picked type's.
  dialog.lpstrDefExt = defaultSuffix.c_str();
  // Cancelled, or the dialog failed: either way nothing to write.
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  // nFilterIndex counts from 1: with two types, picking the second gives 2, so index 1. A value
  // outside the list falls back to the initial type.
  const std::size_t type = dialog.nFilterIndex >= 1 && dialog.nFilterIndex <= form.types.size()
                               ? dialog.nFilterIndex - 1
                               : form.initialType;
  // c_str() stops at the first null, which drops the padding left after the name.
  return ExportTarget{std::filesystem::path(file.c_str()), form.types[type].format};
}

bool MainWindow::setClipboardText(const Text& text) {
  const std::wstring wide = toWide(text);
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  // Up to five tries with a 10 ms sleep after each failure, so at most about 50 ms of waiting.
  for (int attempt = 0; attempt < 5 && !(opened = OpenClipboard(window_) != FALSE); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!opened) return false;
  bool placed = false;
  if (EmptyClipboard()) {
    // The byte count includes the terminating null.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* copy = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (copy != nullptr) {
      std::memcpy(copy, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // After a successful SetClipboardData the memory belongs to the clipboard, so it is freed
      // only when it was not placed.
      placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!placed && memory != nullptr) GlobalFree(memory);
  }
  // Closed on every path once it was opened, including when EmptyClipboard fails.
  CloseClipboard();
  return placed;
}

// No owner window, and modal to the whole program.
void MainWindow::showMessage(const Text& text, const Text& title) {
  // MB_TASKMODAL with no owner disables all of this thread's top-level windows while the box is
  // shown.
  MessageBoxW(nullptr, toWide(text).c_str(), toWide(title).c_str(), MB_OK | MB_TASKMODAL);
}
