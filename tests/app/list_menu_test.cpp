// The list's right-click menu and its commands, driven as a user would,
// through to the clipboard, the system's URL handler and the saved file.
#include "app/list_menu.h"

#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "app/main_window.h"
#include "app/number_box.h"
#include "app/qt_text.h"
#include "app/song_list_view.h"
#include "app/status_bar.h"
#include "common/gbk.h"
#include "export/list_export.h"
#include "gui_test_support.h"
#include "presenter/status_texts.h"
#include "presenter/window_form.h"

// Registers ExportFormat with Qt's meta-type system, so QTest::addColumn<ExportFormat> and QFETCH
// can carry it in exportWritesChosenFile's data rows.
Q_DECLARE_METATYPE(ExportFormat)

using gui_test::Row;

namespace {

// Positions in the menu's action list; the separator is position 3.
constexpr int kOpenAddressItem = 4;
// These indices count the separator, because rightClick picks its item from menu->actions(), which
// lists separators too; the six entries run from 0 to 5.
constexpr int kExportListItem = 5;

// How PopupSeen lists a separator.
const QString kSeparator = QStringLiteral("----");

// The name filters the export dialog must offer, in this order. pickType's index refers to this
// list (0 M3U8, 1 CSV, 2 text), and index 1 is the filter the dialog starts on.
const QStringList kExportTypes = {"M3U8 播放列表 (*.m3u8)", "CSV 表格 (*.csv)", "文本 (*.txt)"};

// The list menu as the window's description lists it, the way PopupSeen
// lists a menu: what both windows build their menus from.
QStringList describedMenu() {
  QStringList texts;
  // Each separator becomes kSeparator and every other entry its text through toQString, so the
  // result compares directly with PopupSeen::texts.
  for (const ListMenuEntry& entry : mainWindowForm().listMenu) {
    texts << (entry.isSeparator() ? kSeparator : toQString(entry.text));
  }
  return texts;
}

// Three rows, which the tests rely on for row counts and for the song count in the export message.
// The second title is 300 CJK characters at two GBK bytes each, plus "-歌手" at five bytes: 605
// bytes in all.
const QList<Row> kSongs = {
    {"晴天-周杰伦", "http://music.example/qingtian.mp3"},
    // A title longer than 511 bytes in GBK must be copied whole.
    {QString("很长的歌名").repeated(60) + "-歌手", "http://music.example/long.mp3"},
    {"Yesterday-The Beatles", "http://music.example/yesterday.mp3"},
};

// What one popup showed.
struct PopupSeen {
  bool shown = false;
  // The menu's top-left minus the pointer position read back just before the click, so a menu
  // placed at a fixed offset from the pointer gives the same point wherever the click falls.
  QPoint position;
  QStringList texts;    // kSeparator for a separator
  // One flag per non-separator action, so the six-entry menu gives five flags.
  QList<bool> enabled;  // the items only
};

// Stands in for the system's URL handlers: what would have been opened.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Every URL handed to the system's URL handling for a caught scheme, in order; init clears it,
  // so each test starts with none.
  QList<QUrl> opened;

 public slots:
  // Registered by name with QDesktopServices::setUrlHandler, so it has to stay a slot that takes a
  // const QUrl&.
  void open(const QUrl& url) { opened << url; }
};

// While it lives, dismisses every message box that appears and keeps its
// title and text.
class BoxWatch {
 public:
  BoxWatch() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Only message boxes count. A file dialog as the active modal is ignored, so a BoxWatch can
      // run while whenShown(activeFileDialog) drives the dialog.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Skips a box that is already modal but not yet shown, so its title and text are read only
      // once it is up.
      if (!box || !box->isVisible()) return;
      titles << box->windowTitle();
      texts << box->text();
      // The title and text are kept before Esc closes the box, so both lists stay in the order the
      // boxes appeared.
      QTest::keyClick(box, Qt::Key_Escape);
    });
    timer_.start();
  }
  QStringList titles;
  QStringList texts;

 private:
  QTimer timer_;
};

// Null while the active modal widget is anything else, so whenShown keeps polling past message
// boxes until the dialog is up.
QFileDialog* activeFileDialog() {
  return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

// Picks a file type as a user does, with the arrow keys on the type list.
void pickType(QFileDialog* dialog, int index) {
  // findChild by object name reaches the type list only in Qt's own widget-based dialog; when it
  // is missing, QVERIFY fails the test.
  auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  QVERIFY(types);
  // At most three steps, each moving one place toward index; going from 1 to 0 takes one Up press.
  // The QCOMPARE after the loop catches a list that would not move.
  for (int step = 0; step < 3 && types->currentIndex() != index; ++step) {
    QTest::keyClick(types, types->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
  }
  QCOMPARE(types->currentIndex(), index);
}

QLineEdit* nameBox(QFileDialog* dialog) {
  // Returns null if the dialog has no such child; the callers use the result without checking it.
  return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void pressDialogButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  // Fails the test instead of clicking when the dialog shows no button of that kind.
  QVERIFY(buttons && buttons->button(which));
  QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

}  // namespace

// Each slot runs against a freshly wired window from init, with the URL schemes in kCaughtSchemes
// caught by urls_.
class ListMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void itemsFollowRowCount_data();
  void itemsFollowRowCount();
  void greyedItemRunsNothing();
  void rightClickSetsSelection_data();
  void rightClickSetsSelection();
  void copyPutsCellOnClipboard_data();
  void copyPutsCellOnClipboard();
  void commandWithoutSelectionDoesNothing_data();
  void commandWithoutSelectionDoesNothing();
  void clearAllEmptiesOnlyTheList();
  void openAddress_data();
  void openAddress();
  void doubleClickOpensNothing();
  void exportWritesChosenFile_data();
  void exportWritesChosenFile();
  void cancelledExportWritesNothing();
  void exportIntoUnwritableFolderFails();
  void keyboardOpensNoMenu_data();
  void keyboardOpensNoMenu();

 private:
  // Right-clicks the list at `pos` (viewport coordinates) with the pointer
  // there; the popup is inspected, then `choose` (an item index, or -1 for
  // none) is clicked, or the menu is left with Esc.
  PopupSeen rightClick(QPoint pos, int choose);
  QPoint rowPoint(int row) const;
  QPoint belowRows() const;

  // Receives the URLs for every scheme in kCaughtSchemes while a test runs.
  UrlCatcher urls_;
  // Built afresh in init and destroyed in cleanup, so no rows, selection or menu state carry over
  // from one test to the next.
  std::unique_ptr<gui_test::WiredWindow> window_;
};

namespace {
// Every scheme a test could hand on, so that none reaches a real browser.
const char* const kCaughtSchemes[] = {"http", "https", "javascript"};
}  // namespace

void ListMenuTest::init() {
  urls_.opened.clear();
  // The handlers are set before the window exists, so no command it runs can reach a real browser.
  for (const char* scheme : kCaughtSchemes) QDesktopServices::setUrlHandler(scheme, &urls_, "open");
  window_ = std::make_unique<gui_test::WiredWindow>();
  window_->show();
  // Popups, key clicks and activePopup all depend on the window being active first.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  // A known clipboard text: tests that expect nothing to be copied compare against this exact
  // string.
  QGuiApplication::clipboard()->setText(QStringLiteral("what the user had copied"));
}

void ListMenuTest::cleanup() {
  // The window goes before the handlers are unset, so nothing it does while closing reaches a real
  // URL handler.
  window_.reset();
  for (const char* scheme : kCaughtSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

QPoint ListMenuTest::rowPoint(int row) const {
  SongListView* list = window_->songList();
  // An x of 20 lies inside the first column, which is 140 wide; y is the middle of the row. For
  // example, a row starting at 30 that is 20 high gives 40.
  return {20, list->rowViewportPosition(row) + list->rowHeight(row) / 2};
}

QPoint ListMenuTest::belowRows() const {
  // Five pixels above the viewport's bottom edge, which lies below the rows when the list holds
  // only a few of them.
  return {20, window_->songList()->viewport()->height() - 5};
}

PopupSeen ListMenuTest::rightClick(QPoint pos, int choose) {
  PopupSeen seen;
  QWidget* viewport = window_->songList()->viewport();
  // The pointer is moved as well, because the menu opens where the pointer is, not where the
  // synthetic click lands.
  QCursor::setPos(viewport->mapToGlobal(pos));
  // Read back rather than computed, because the platform may place the pointer somewhere other
  // than the requested point.
  const QPoint cursor = QCursor::pos();
  // The watcher is set before the click because mouseClick does not return until the menu's exec
  // loop ends. The lambda runs inside that loop, so seen still exists when it writes to it.
  gui_test::whenShown(gui_test::activePopup, [&seen, cursor, choose](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu) return;
    seen.shown = true;
    seen.position = menu->pos() - cursor;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) {
        seen.texts << kSeparator;
        continue;
      }
      seen.texts << action->text();
      seen.enabled << action->isEnabled();
    }
    if (choose >= 0) {
      // value returns null for an index past the end of the action list.
      QAction* item = menu->actions().value(choose);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    // Still open when nothing was chosen or the item was greyed.
    if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
  });
  // Returns only after the menu has closed, whether by the chosen item, by Esc or by the watcher.
  QTest::mouseClick(viewport, Qt::RightButton, {}, pos);
  return seen;
}

void ListMenuTest::itemsFollowRowCount_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<bool>("enabled");

  QTest::newRow("empty list") << 0 << false;
  QTest::newRow("filled list") << 3 << true;
}

void ListMenuTest::itemsFollowRowCount() {
  QFETCH(int, rows);
  QFETCH(bool, enabled);

  gui_test::fill(*window_, kSongs.mid(0, rows));
  // One click on a row (or below the rows when there are none) and one below them. The items'
  // state must depend on the row count alone, not on where the click fell.
  for (const QPoint pos : {rows > 0 ? rowPoint(1) : belowRows(), belowRows()}) {
    const PopupSeen seen = rightClick(pos, -1);
    QVERIFY(seen.shown);
    // Both clicks must put the menu's corner 3 pixels to the right of and 3 pixels below the
    // pointer.
    QCOMPARE(seen.position, QPoint(3, 3));
    QCOMPARE(seen.texts, (QStringList{"复制歌曲名/歌手", "复制歌曲地址", "全部清空", kSeparator,
                                      "打开歌曲地址", "导出列表..."}));
    // The live menu must match the window description, the shared source of both windows' menus.
    QCOMPARE(seen.texts, describedMenu());
    // Five flags for six entries, because the separator has none.
    QCOMPARE(seen.enabled, QList<bool>(5, enabled));
  }
  QVERIFY(window_->isVisible());  // the Esc closed only the menu
}

void ListMenuTest::greyedItemRunsNothing() {
  gui_test::fill(*window_, kSongs);
  // Empty the list behind the menu's back: the next right click greys the
  // items, and clicking one must neither copy nor confirm.
  rightClick(rowPoint(0), 2);
  QCOMPARE(window_->rowCount(), 0);
  gui_test::UnwantedWindowWatch boxes(gui_test::activeModal);
  // Item 0 is greyed here. Clicking it leaves the menu open, and rightClick then closes the menu
  // with Esc.
  const PopupSeen seen = rightClick(belowRows(), 0);
  QCOMPARE(seen.enabled, QList<bool>(5, false));
  QVERIFY(!boxes.seen());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what the user had copied"));
}

void ListMenuTest::rightClickSetsSelection_data() {
  QTest::addColumn<int>("clickedRow");  // -1: below the last row
  QTest::addColumn<int>("selected");

  QTest::newRow("second row") << 1 << 1;
  QTest::newRow("last row") << 2 << 2;
  QTest::newRow("below the rows") << -1 << -1;
}

void ListMenuTest::rightClickSetsSelection() {
  QFETCH(int, clickedRow);
  QFETCH(int, selected);

  gui_test::fill(*window_, kSongs);
  window_->songList()->selectRow(0);
  // The value -2 tells a popup that never appeared apart from one seen with no row selected (-1).
  int selectedWhenShown = -2;
  gui_test::whenShown(gui_test::activePopup, [this, &selectedWhenShown](QWidget* popup) {
    // Read while the menu is still open, which shows that the right click moved the selection
    // before the menu appeared.
    selectedWhenShown = window_->selectedRow();
    // Closing the popup ends its exec loop, so mouseClick returns.
    popup->close();
  });
  QTest::mouseClick(window_->songList()->viewport(), Qt::RightButton, {},
                    clickedRow >= 0 ? rowPoint(clickedRow) : belowRows());
  QCOMPARE(selectedWhenShown, selected);
  QCOMPARE(window_->selectedRow(), selected);
}

void ListMenuTest::copyPutsCellOnClipboard_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("expected");

  // Item 0 copies column 0 and item 1 copies column 1 of the clicked row.
  QTest::newRow("title and singer, row 1") << 0 << 0 << kSongs[0].title;
  QTest::newRow("address, row 1") << 1 << 0 << kSongs[0].address;
  QTest::newRow("title longer than 511 bytes, row 2") << 0 << 1 << kSongs[1].title;
  QTest::newRow("address, row 2") << 1 << 1 << kSongs[1].address;
}

void ListMenuTest::copyPutsCellOnClipboard() {
  QFETCH(int, item);
  QFETCH(int, row);
  QFETCH(QString, expected);

  gui_test::fill(*window_, kSongs);
  // Guards the fixture: if the title fit in 511 GBK bytes, the long-title row would prove nothing.
  QVERIFY(utf8ToGbk(kSongs[1].title.toStdString()).size() > 511);

  // A snapshot taken while the box is open, since the box is gone after Esc.
  struct BoxSeen {
    bool shown = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Information;
    int buttons = 0;
    bool parentless = false;
    Qt::WindowModality modality = Qt::NonModal;
    QString clipboard;
  } box;
  // Set before the right click, because the confirmation's exec runs inside the menu's action and
  // the test gets no chance to act between the two.
  gui_test::whenShown(gui_test::activeModal, [&box](QWidget* modal) {
    auto* message = qobject_cast<QMessageBox*>(modal);
    // The act runs only once. A modal widget other than a message box leaves box.shown false, and
    // the test fails at the check below.
    if (!message) return;
    box = {true,
           message->text(),
           message->windowTitle(),
           message->icon(),
           int(message->buttons().size()),
           message->parentWidget() == nullptr,
           message->windowModality(),
           QGuiApplication::clipboard()->text()};
    QTest::keyClick(message, Qt::Key_Escape);
  });
  const PopupSeen seen = rightClick(rowPoint(row), item);
  QVERIFY(seen.shown);

  QVERIFY(box.shown);
  QCOMPARE(box.text, QStringLiteral("复制成功!!"));
  QCOMPARE(box.title, QStringLiteral("信息："));
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QCOMPARE(box.buttons, 1);
  QVERIFY(box.parentless);
  QCOMPARE(box.modality, Qt::ApplicationModal);
  // Copied before the confirmation is shown, and exactly the cell.
  QCOMPARE(box.clipboard, expected);
  QCOMPARE(QGuiApplication::clipboard()->text(), expected);
  QVERIFY(window_->isVisible());  // the Esc closed only the box
  QCOMPARE(window_->rowCount(), 3);
}

void ListMenuTest::commandWithoutSelectionDoesNothing_data() {
  QTest::addColumn<int>("item");
  QTest::newRow("copy title and singer") << 0;
  QTest::newRow("copy address") << 1;
  QTest::newRow("open address") << kOpenAddressItem;
}

void ListMenuTest::commandWithoutSelectionDoesNothing() {
  QFETCH(int, item);

  gui_test::fill(*window_, kSongs);
  // Row 0 is selected first, so the test shows that the click below the rows clears the selection.
  window_->songList()->selectRow(0);
  gui_test::UnwantedWindowWatch boxes(gui_test::activeModal);
  // The click below the rows drops the selection before the menu opens.
  const PopupSeen seen = rightClick(belowRows(), item);
  // The items stay enabled because their state follows the row count only; it is the commands
  // themselves that must do nothing without a selection.
  QCOMPARE(seen.enabled, QList<bool>(5, true));
  QCOMPARE(window_->selectedRow(), -1);
  QVERIFY(!boxes.seen());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what the user had copied"));
  QVERIFY(urls_.opened.isEmpty());
}

void ListMenuTest::clearAllEmptiesOnlyTheList() {
  gui_test::fill(*window_, kSongs);
  // The status text and the number box are set first, so the test can show that clearing leaves
  // both as they were.
  const QString summary = QStringLiteral("QQ:513602947获取完成!!空间音乐总数:3");
  // The status bar is given GBK bytes and partText reads back a QString, so the comparison below
  // also covers the conversion.
  window_->setStatusText(utf8ToGbk(summary.toStdString()));
  window_->numberBox()->setText(QStringLiteral("42"));

  gui_test::UnwantedWindowWatch boxes(gui_test::activeModal);
  rightClick(rowPoint(1), 2);
  QCOMPARE(window_->rowCount(), 0);
  QVERIFY(!boxes.seen());
  // Clearing keeps the columns and their widths; only the rows go.
  QCOMPARE(window_->songList()->model()->columnCount(), 2);
  QCOMPARE(window_->songList()->columnWidth(0), 140);
  QCOMPARE(window_->songList()->columnWidth(1), 330);
  QCOMPARE(window_->statusBar()->partText(0), summary);
  QCOMPARE(window_->numberBoxText(), "42");
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what the user had copied"));
}

void ListMenuTest::openAddress_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("handedOn");  // empty: refused

  QTest::newRow("http") << "http://music.example/qingtian.mp3"
                        << "http://music.example/qingtian.mp3";
  // Escaped once by the presenter; the window must not escape it again.
  QTest::newRow("https with Chinese path")
      << "https://music.example/晴天.mp3?a=1&b=2"
      << "https://music.example/%E6%99%B4%E5%A4%A9.mp3?a=1&b=2";
  // javascript is among the caught schemes, so a refused address that was handed on anyway would
  // show up in urls_.opened instead of being run.
  QTest::newRow("script") << "javascript:alert(1)" << QString();
}

void ListMenuTest::openAddress() {
  QFETCH(QString, address);
  QFETCH(QString, handedOn);

  // The address sits in the middle row, between two others, so only the clicked row's address can
  // pass.
  gui_test::fill(*window_, {kSongs[0], {"晴天-周杰伦", address}, kSongs[2]});
  BoxWatch boxes;
  rightClick(rowPoint(1), kOpenAddressItem);

  if (handedOn.isEmpty()) {
    QVERIFY(urls_.opened.isEmpty());
    QCOMPARE(boxes.texts, QStringList{toQString(addressRefusedMessage())});
    QCOMPARE(boxes.titles, QStringList{"信息："});
  } else {
    QCOMPARE(urls_.opened.size(), 1);
    // Compared in encoded form: an address escaped twice would show %25 where the single escape
    // has %.
    QCOMPARE(urls_.opened[0].toEncoded(), handedOn.toLatin1());
    QVERIFY(boxes.texts.isEmpty());
  }
  QCOMPARE(window_->rowCount(), 3);
}

void ListMenuTest::doubleClickOpensNothing() {
  gui_test::fill(*window_, kSongs);
  BoxWatch boxes;
  gui_test::UnwantedWindowWatch popups(gui_test::activePopup);
  QTest::mouseDClick(window_->songList()->viewport(), Qt::LeftButton, {}, rowPoint(0));
  // Any reaction would arrive through the event loop; 50 ms gives both watchers, which poll every
  // 5 ms, several chances to see it.
  QTest::qWait(50);
  QVERIFY(urls_.opened.isEmpty());
  QVERIFY(boxes.texts.isEmpty());
  QVERIFY(!popups.seen());
  // The double click still selects the row it hit.
  QCOMPARE(window_->selectedRow(), 0);
  QCOMPARE(window_->rowCount(), 3);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what the user had copied"));
}

void ListMenuTest::exportWritesChosenFile_data() {
  QTest::addColumn<QString>("typed");  // empty: the name the dialog offers
  QTest::addColumn<int>("type");       // in the dialog's type list
  QTest::addColumn<QString>("file");
  QTest::addColumn<ExportFormat>("format");

  // An empty name leaves the name the dialog offers, and its extension follows the picked type.
  // CSV keeps 歌曲列表.csv; text gives 歌曲列表.txt, written in tab-separated form.
  QTest::newRow("offered name and type") << "" << 1 << "歌曲列表.csv" << ExportFormat::kCsv;
  QTest::newRow("offered name, text type") << "" << 2 << "歌曲列表.txt" << ExportFormat::kTsv;
  // A name without an extension ends up with the type's extension. A name with an unknown
  // extension keeps it, and the content still follows the picked type.
  QTest::newRow("no extension, M3U8 type") << "list" << 0 << "list.m3u8" << ExportFormat::kM3u8;
  QTest::newRow("unknown extension, M3U8 type")
      << "list.dat" << 0 << "list.dat" << ExportFormat::kM3u8;
}

void ListMenuTest::exportWritesChosenFile() {
  QFETCH(QString, typed);
  QFETCH(int, type);
  QFETCH(QString, file);
  QFETCH(ExportFormat, format);

  // Removed with everything in it when the test ends.
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  gui_test::fill(*window_, kSongs);
  bool dialogSeen = false;
  // Captures by reference, because the act runs inside rightClick's blocking call while these
  // locals still exist.
  gui_test::whenShown(activeFileDialog, [&](QWidget* shown) {
    auto* dialog = static_cast<QFileDialog*>(shown);
    dialogSeen = true;
    // Points the dialog at the temporary folder, so the export never lands in the user's own
    // folders.
    dialog->setDirectory(folder.path());
    pickType(dialog, type);
    if (!typed.isEmpty()) nameBox(dialog)->setText(typed);
    pressDialogButton(dialog, QDialogButtonBox::Save);
  });
  BoxWatch boxes;
  rightClick(rowPoint(0), kExportListItem);

  QVERIFY(dialogSeen);
  QCOMPARE(boxes.texts, QStringList{"导出成功!!歌曲数量:3"});
  QCOMPARE(boxes.titles, QStringList{"信息："});
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
           QStringList{file});
  QFile saved(QDir(folder.path()).filePath(file));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // The file must hold exactly what formatList makes of the same GBK rows, with nothing added or
  // re-encoded.
  QCOMPARE(saved.readAll(),
           QByteArray::fromStdString(formatList(gui_test::songRows(kSongs), format)));
}

void ListMenuTest::cancelledExportWritesNothing() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  gui_test::fill(*window_, kSongs);
  struct DialogSeen {
    bool shown = false;
    QString title, name, folder;
    QStringList types;
    QString type;
    bool saving = false;
    // True only when the dialog's parent is the main window and the dialog is modal.
    bool ownedByWindow = false;
  } seen;
  gui_test::whenShown(activeFileDialog, [&](QWidget* shown) {
    auto* dialog = static_cast<QFileDialog*>(shown);
    seen = {true,
            dialog->windowTitle(),
            nameBox(dialog)->text(),
            dialog->directory().absolutePath(),
            dialog->nameFilters(),
            dialog->selectedNameFilter(),
            dialog->acceptMode() == QFileDialog::AcceptSave,
            dialog->parentWidget() == window_.get() && dialog->isModal()};
    // A full path is typed before Cancel. A cancel that saved anyway would leave list.csv in the
    // folder, which the check below would catch.
    nameBox(dialog)->setText(QDir(folder.path()).filePath("list.csv"));
    pressDialogButton(dialog, QDialogButtonBox::Cancel);
  });
  BoxWatch boxes;
  rightClick(rowPoint(0), kExportListItem);

  QVERIFY(seen.shown);
  QCOMPARE(seen.title, QStringLiteral("导出列表"));
  QCOMPARE(seen.types, kExportTypes);
  QCOMPARE(seen.type, kExportTypes[1]);
  QCOMPARE(seen.name, QStringLiteral("歌曲列表.csv"));
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The dialog starts in the documents folder when that exists, and in the home folder otherwise.
  QCOMPARE(seen.folder,
           QDir(documents).exists() ? QDir(documents).absolutePath() : QDir::homePath());
  QVERIFY(seen.saving);
  QVERIFY(seen.ownedByWindow);
  QVERIFY(boxes.texts.isEmpty());
  QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
  QCOMPARE(window_->rowCount(), 3);
}

void ListMenuTest::exportIntoUnwritableFolderFails() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  // A regular file where the folder should be: no one can write below it,
  // not even root.
  const QString notAFolder = QDir(folder.path()).filePath("not-a-folder");
  {
    // The inner scope closes the file, so "kept" is on disk before the export tries to write below
    // it.
    QFile blocker(notAFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("kept");
  }
  gui_test::fill(*window_, kSongs);
  gui_test::whenShown(activeFileDialog, [&](QWidget* shown) {
    auto* dialog = static_cast<QFileDialog*>(shown);
    // A path that runs through a regular file cannot be created, so the export must fail.
    nameBox(dialog)->setText(notAFolder + "/list.csv");
    pressDialogButton(dialog, QDialogButtonBox::Save);
  });
  BoxWatch boxes;
  rightClick(rowPoint(0), kExportListItem);

  QCOMPARE(boxes.texts.size(), 1);
  // Only the prefix is fixed; the full text is printed if it does not match.
  QVERIFY2(boxes.texts[0].startsWith("导出失败!!"), qPrintable(boxes.texts[0]));
  QCOMPARE(boxes.titles, QStringList{"信息："});
  // The failed export leaves no other entry behind, and the blocking file keeps its content.
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
           QStringList{"not-a-folder"});
  QFile blocker(notAFolder);
  QVERIFY(blocker.open(QIODevice::ReadOnly));
  QCOMPARE(blocker.readAll(), QByteArray("kept"));
}

void ListMenuTest::keyboardOpensNoMenu_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

  QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
  QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void ListMenuTest::keyboardOpensNoMenu() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);

  gui_test::fill(*window_, kSongs);
  SongListView* list = window_->songList();
  gui_test::UnwantedWindowWatch popups(gui_test::activePopup);
  // The key alone may produce no context-menu request on the test platform, so the request is also
  // sent directly below.
  QTest::keyClick(list, Qt::Key(key), modifiers);
  // What the platform makes of those keys: a keyboard context-menu request.
  QContextMenuEvent request(QContextMenuEvent::Keyboard, list->viewport()->rect().center(),
                            list->viewport()->mapToGlobal(list->viewport()->rect().center()),
                            modifiers);
  QApplication::sendEvent(list->viewport(), &request);
  // Lets a popup opened by the request show itself.
  QCoreApplication::processEvents();
  QVERIFY(!popups.seen());
  // Checked directly as well, because a single processEvents may end before the watch's 5 ms timer
  // fires.
  QVERIFY(!QApplication::activePopupWidget());
}

// Creates the QApplication every test here needs and runs the private slots in order, with init
// and cleanup around each one.
QTEST_MAIN(ListMenuTest)
#include "list_menu_test.moc"
