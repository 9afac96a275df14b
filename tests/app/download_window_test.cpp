// The download window: drawn from what the presenter gives it, and driven as
// a user does through the list menu, the system's folder dialog and its
// buttons, against a loopback playlist server whose addresses name a
// loopback song server.
#include "app/download_window.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <map>
#include <memory>

#include "app/download_table_model.h"
#include "app/entry_routine.h"
#include "app/number_box.h"
#include "app/song_list_view.h"
#include "app/status_bar.h"
#include "common/utf8_path.h"
#include "gui_test_support.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace stand_in_songs;

// How a menu listing shows a separator.
const QString kSeparator = QStringLiteral("----");
// The list menu's items by position: the separators are 3 and 6.
constexpr int kClearAllItem = 2;
constexpr int kDownloadSelectedOrStopItem = 7;
constexpr int kDownloadAllOrShowItem = 8;
const QStringList kFirstItems = {"复制歌曲名/歌手", "复制歌曲地址", "全部清空", kSeparator,
                                 "打开歌曲地址",    "导出列表...",  kSeparator};

const std::string kSmall = mp3(3000, 'a');
const std::string kMedium = mp3(70000, 'b');
// Far more than a rate-limited test ever lets through.
const std::string kLarge = mp3(4 << 20, 'c');
// The rate of the slow song server: the large songs would take a minute.
constexpr std::uint64_t kSlowRate = 64 * 1024;

const std::map<std::string, SongRoute>& songRoutes() {
  static const std::map<std::string, SongRoute> routes = {
      {"/1.mp3", audio(kSmall)},      {"/2.mp3", audio(kMedium)}, {"/large1.mp3", audio(kLarge)},
      {"/large2.mp3", audio(kLarge)}, {"/page.mp3", page()},
  };
  return routes;
}

// Songs "<title>-S" at `paths` on `songs`, as the service lists them.
std::string playlistOf(const SongServer& songs,
                       const std::vector<std::pair<std::string, std::string>>& titledPaths) {
  std::vector<std::string> entries;
  for (const auto& [title, path] : titledPaths) {
    entries.push_back(songXml("S", utf8ToGbk(std::string_view(title)), songs.url(path)));
  }
  return playlistXml(entries);
}

PresenterSettings settingsFor(const LoopbackServer& service) {
  PresenterSettings settings;
  settings.fetch.urlPrefix = service.url("/playlist?uin=");
  settings.download.download.http.connectTimeout = 2s;
  settings.download.download.http.stallTimeout = 20s;
  return settings;
}

// File name (UTF-8) -> its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files[utf8FromPath(entry.path().filename())] = readAll(entry.path());
  }
  return files;
}

int partFilesIn(const fs::path& folder) {
  int parts = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    parts += entry.path().extension() == ".part";
  }
  return parts;
}

// The user's Music folder as the folder dialog should open it.
QString expectedStartFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  return !music.isEmpty() && QDir(music).exists() ? QDir(music).absolutePath() : QDir::homePath();
}

QFileDialog* activeFileDialog() {
  return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

// What the folder dialog was when it came up.
struct FolderDialogSeen {
  bool shown = false;
  bool foldersOnly = false;
  bool ownedByMainWindow = false;
  QString startFolder;
  QString title;
};

// Answers the next folder dialog as a user does: types `folder` into its
// name box and presses its choose button.
void chooseFolderWhenAsked(const QWidget* mainWindow, const fs::path& folder,
                           FolderDialogSeen& seen) {
  gui_test::whenShown(activeFileDialog, [mainWindow, folder, &seen](QWidget* shown) {
    auto* dialog = static_cast<QFileDialog*>(shown);
    seen = {true, dialog->fileMode() == QFileDialog::Directory,
            dialog->parentWidget() == mainWindow && dialog->isModal(),
            dialog->directory().absolutePath(), dialog->windowTitle()};
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (!name || !buttons || !buttons->button(QDialogButtonBox::Open)) return;
    name->setText(QString::fromStdString(utf8FromPath(folder)));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
  });
}

// What one popup of the list menu showed.
struct MenuSeen {
  QStringList texts;    // kSeparator for a separator
  QList<bool> enabled;  // the items only
};

// Right-clicks the list at `pos` (viewport coordinates); the popup is read,
// then item `choose` is clicked, or with -1 the menu is left with Esc.
MenuSeen rightClick(MainWindow& window, QPoint pos, int choose) {
  MenuSeen seen;
  QWidget* viewport = window.songList()->viewport();
  QCursor::setPos(viewport->mapToGlobal(pos));
  gui_test::whenShown(gui_test::activePopup, [&seen, choose](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      seen.texts << (action->isSeparator() ? kSeparator : action->text());
      if (!action->isSeparator()) seen.enabled << action->isEnabled();
    }
    if (choose >= 0) {
      QAction* item = menu->actions().value(choose);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
  });
  QTest::mouseClick(viewport, Qt::RightButton, {}, pos);
  return seen;
}

QPoint firstRow(MainWindow& window) {
  SongListView* list = window.songList();
  return {20, list->rowViewportPosition(0) + list->rowHeight(0) / 2};
}

// The main window wired with its download window, its list filled by a fetch
// from `service`.
struct Fixture {
  explicit Fixture(const LoopbackServer& service) : window(settingsFor(service), true) {
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) QFAIL("the main window did not become active");
  }

  void fetch() {
    // The box empties as it takes the focus; when it has it already, Ctrl+A
    // selects what the last fetch left for the typing to replace.
    QTest::mouseClick(window.numberBox(), Qt::LeftButton);
    QTest::keyClick(window.numberBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.numberBox(), QStringLiteral("42"));
    QTest::mouseClick(window.fetchButton(), Qt::LeftButton);
    QTRY_VERIFY(window.statusBar()->partText(0).startsWith(QStringLiteral("QQ:42获取完成!!")));
  }

  // "全部下载..." from the menu, the folder chosen in the folder dialog.
  FolderDialogSeen downloadAllInto(const fs::path& folder) {
    FolderDialogSeen seen;
    chooseFolderWhenAsked(&window, folder, seen);
    rightClick(window, firstRow(window), kDownloadAllOrShowItem);
    return seen;
  }

  DownloadWindow& downloads() { return *window.downloadWindow(); }
  bool running() { return window.presenter.downloads()->running(); }
  QStringList column(int c) {
    QStringList cells;
    for (int row = 0; row < downloads().songs()->rowCount(); ++row) {
      cells << downloads().songs()->cellText(row, c);
    }
    return cells;
  }
  QString totalLine() { return downloads().totalLine()->text(); }

  gui_test::WiredWindow window;
};

// Stands in for the system's file manager: the folders it would have shown.
class FolderCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

class DownloadWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void windowDrawsWhatItIsGiven();
  void downloadAllThroughTheFolderDialog_data();
  void downloadAllThroughTheFolderDialog();
  void stopPartWayKeepsPartFiles();
  void listMenuOffersTheDownloads();
  void closingTheMainWindowStopsTheDownload();
};

// The window alone, as the presenter drives it: its make-up from the form,
// rows changed only where the update says, and what a screen reader reads.
void DownloadWindowTest::windowDrawsWhatItIsGiven() {
  MainWindow main;
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  DownloadWindow& window = *main.downloadWindow();
  QVERIFY(window.isHidden());
  DownloadTableModel& model = *window.songs();

  window.startDownloadWindow({Utf8("晴天-周杰伦"), Utf8("江南-林俊杰"), Utf8("红豆-王菲")});
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.windowTitle(), QStringLiteral("下载"));
  QVERIFY(window.isWindow());
  QCOMPARE(window.parentWidget(), &main);
  QCOMPARE(window.windowModality(), Qt::NonModal);
  QCOMPARE(window.frameGeometry().size(), QSize(560, 380));  // no frame offscreen
  QHeaderView* header = window.songTable()->horizontalHeader();
  const QStringList headers = {"歌曲", "大小", "进度", "状态"};
  const QList<int> widths = {220, 70, 120};
  for (int column = 0; column < 4; ++column) {
    QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), headers[column]);
    // The state column takes the rest of the width.
    if (column < 3) QCOMPARE(header->sectionSize(column), widths[column]);
  }
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(model.cellText(row, DownloadTableModel::kState), QStringLiteral("等待"));
    QCOMPARE(model.cellText(row, DownloadTableModel::kProgress), QStringLiteral("0%"));
  }
  QVERIFY(window.stopButton()->isEnabled());

  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  DownloadUpdate update;
  update.rows = {{0, {Utf8("3.2 MB"), 0.42, Utf8("下载中 42%")}},
                 {2, {Utf8(""), 0, Utf8("失败：HTTP 404")}}};
  update.total = 0.25;
  update.totalLine = Utf8("已完成 1/3，2.3 MB/s，剩余约 0:35");
  window.updateDownloadWindow(update);

  // Each row given, alone; row 1 untouched.
  QCOMPARE(changed.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto from = changed[i].at(0).value<QModelIndex>();
    const auto to = changed[i].at(1).value<QModelIndex>();
    QCOMPARE(from.row(), i * 2);
    QCOMPARE(to.row(), i * 2);
    QCOMPARE(from.column(), 0);
    QCOMPARE(to.column(), 3);
  }
  QCOMPARE(reset.size(), 0);
  QCOMPARE(removed.size(), 0);
  const QStringList row0 = {"晴天-周杰伦", "3.2 MB", "42%", "下载中 42%"};
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.songTable());
  QVERIFY(table && table->tableInterface());
  for (int column = 0; column < 4; ++column) {
    QCOMPARE(model.cellText(0, column), row0[column]);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, column);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), row0[column]);
  }
  QCOMPARE(model.cellText(1, DownloadTableModel::kState), QStringLiteral("等待"));
  QCOMPARE(model.cellText(2, DownloadTableModel::kState), QStringLiteral("失败：HTTP 404"));
  QCOMPARE(window.totalBar()->value(), window.totalBar()->maximum() / 4);
  QCOMPARE(window.totalLine()->text(), QStringLiteral("已完成 1/3，2.3 MB/s，剩余约 0:35"));
  for (QWidget* shown :
       {static_cast<QWidget*>(window.totalLine()), static_cast<QWidget*>(window.stopButton()),
        static_cast<QWidget*>(window.openFolderButton())}) {
    QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(widget);
    QCOMPARE(widget->text(QAccessible::Name), shown->property("text").toString());
  }
  QCOMPARE(window.stopButton()->text(), QStringLiteral("停止"));
  QCOMPARE(window.openFolderButton()->text(), QStringLiteral("打开文件夹"));

  window.downloadEnded();
  QVERIFY(!window.stopButton()->isEnabled());
  QVERIFY(window.openFolderButton()->isEnabled());

  // Closing only hides it; showing brings the same window back.
  QPointer<DownloadWindow> alive(&window);
  QVERIFY(window.close());
  QCoreApplication::processEvents();
  QVERIFY(alive && window.isHidden());
  QVERIFY(main.isVisible());
  window.showDownloadWindow();
  QVERIFY(window.isVisible());
  QCOMPARE(model.cellText(2, DownloadTableModel::kState), QStringLiteral("失败：HTTP 404"));
  // Esc closes it too, as it does a dialog, from wherever the focus is in it.
  window.openFolderButton()->setFocus();
  QTest::keyClick(window.openFolderButton(), Qt::Key_Escape);
  QVERIFY(alive && window.isHidden());
}

void DownloadWindowTest::downloadAllThroughTheFolderDialog_data() {
  using Songs = std::vector<std::pair<std::string, std::string>>;
  using Files = std::map<std::string, std::string>;
  QTest::addColumn<Songs>("songs");  // title, path on the song server
  QTest::addColumn<Files>("files");
  QTest::addColumn<QStringList>("states");
  QTest::addColumn<QString>("closingLine");
  QTest::addColumn<QStringList>("statesAgain");  // the same download over the same folder
  QTest::addColumn<QString>("closingLineAgain");

  QTest::newRow("every song saved")
      << Songs{{"晴天", "/1.mp3"}, {"江南", "/2.mp3"}}
      << Files{{"晴天-S.mp3", kSmall}, {"江南-S.mp3", kMedium}} << QStringList{"完成", "完成"}
      << "下载完成!!成功:2 已存在:0 失败:0" << QStringList{"已存在", "已存在"}
      << "下载完成!!成功:0 已存在:2 失败:0";
  QTest::newRow("failures keep their reasons")
      << Songs{{"晴天", "/1.mp3"}, {"不在了", "/missing.mp3"}, {"网页", "/page.mp3"}}
      << Files{{"晴天-S.mp3", kSmall}}
      << QStringList{"完成", "失败：HTTP 404", "失败：不是音频文件"}
      << "下载完成!!成功:1 已存在:0 失败:2"
      << QStringList{"已存在", "失败：HTTP 404", "失败：不是音频文件"}
      << "下载完成!!成功:0 已存在:1 失败:2";
}

void DownloadWindowTest::downloadAllThroughTheFolderDialog() {
  using Songs = std::vector<std::pair<std::string, std::string>>;
  using Files = std::map<std::string, std::string>;
  QFETCH(Songs, songs);
  QFETCH(Files, files);
  QFETCH(QStringList, states);
  QFETCH(QString, closingLine);
  QFETCH(QStringList, statesAgain);
  QFETCH(QString, closingLineAgain);

  ScratchFolder scratch("lirvane_download_window_test_");
  QVERIFY(scratch.created());
  SongServer songServer(songRoutes());
  LoopbackServer service({httpAnswer(200, playlistOf(songServer, songs))});
  Fixture f(service);
  f.fetch();
  FolderCatcher folders;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &folders, "open");

  for (const bool again : {false, true}) {
    const FolderDialogSeen dialog = f.downloadAllInto(scratch.path());
    QVERIFY(dialog.shown);
    QVERIFY(dialog.foldersOnly);
    QVERIFY(dialog.ownedByMainWindow);
    QCOMPARE(dialog.startFolder, expectedStartFolder());
    QCOMPARE(dialog.title, QStringLiteral("下载"));
    QVERIFY(f.downloads().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 20000);

    QCOMPARE(f.column(DownloadTableModel::kName).size(), int(songs.size()));
    QCOMPARE(f.column(DownloadTableModel::kName).at(0), QStringLiteral("晴天-S"));
    QCOMPARE(f.column(DownloadTableModel::kState), again ? statesAgain : states);
    QCOMPARE(f.totalLine(), again ? closingLineAgain : closingLine);
    QCOMPARE(f.column(DownloadTableModel::kProgress).at(0), QStringLiteral("100%"));
    QCOMPARE(f.downloads().totalBar()->value(), f.downloads().totalBar()->maximum());
    QVERIFY(!f.downloads().stopButton()->isEnabled());
    QCOMPARE(filesIn(scratch.path()), files);
  }

  QTest::mouseClick(f.downloads().openFolderButton(), Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(folders.opened,
           QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(utf8FromPath(scratch.path())))});
}

void DownloadWindowTest::stopPartWayKeepsPartFiles() {
  ScratchFolder scratch("lirvane_download_window_test_");
  QVERIFY(scratch.created());
  const std::vector<std::pair<std::string, std::string>> songs = {
      {"晴天", "/1.mp3"}, {"大一", "/large1.mp3"}, {"大二", "/large2.mp3"}};
  SongServer songServer(songRoutes(), kSlowRate);
  SongServer fastServer(songRoutes());  // the same songs, for the download that carries on
  LoopbackServer service({httpAnswer(200, playlistOf(songServer, songs)),
                          httpAnswer(200, playlistOf(fastServer, songs))});
  Fixture f(service);
  f.fetch();
  f.downloadAllInto(scratch.path());
  QVERIFY(f.running());
  // The small song is whole and each large one has its .part file.
  QTRY_VERIFY_WITH_TIMEOUT(f.column(DownloadTableModel::kState).at(0) == QStringLiteral("完成") &&
                               partFilesIn(scratch.path()) == 2,
                           20000);
  QVERIFY(f.column(DownloadTableModel::kState).at(1).startsWith(QStringLiteral("下载中")));

  QTest::mouseClick(f.downloads().stopButton(), Qt::LeftButton);
  // Long before the large songs could have come whole.
  QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 10000);
  QCOMPARE(f.column(DownloadTableModel::kState), (QStringList{"完成", "已取消", "已取消"}));
  QCOMPARE(f.totalLine(), QStringLiteral("下载已取消!!成功:1 已存在:0 失败:0 未完成:2"));
  QVERIFY(!f.downloads().stopButton()->isEnabled());
  const std::map<std::string, std::string> files = filesIn(scratch.path());
  QCOMPARE(files.size(), std::size_t{3});
  QCOMPARE(files.at("晴天-S.mp3"), kSmall);
  for (const char* part : {"大一-S.mp3.part", "大二-S.mp3.part"}) {
    QVERIFY2(files.contains(part), part);
    QVERIFY2(!files.at(part).empty() && files.at(part).size() < kLarge.size(), part);
    QVERIFY2(kLarge.starts_with(files.at(part)), part);
  }

  // The same songs again into the same folder: the whole one is there, the
  // others carry on from their .part files rather than start over.
  f.fetch();
  f.downloadAllInto(scratch.path());
  QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 20000);
  QCOMPARE(f.column(DownloadTableModel::kState), (QStringList{"已存在", "完成", "完成"}));
  QCOMPARE(f.totalLine(), QStringLiteral("下载完成!!成功:2 已存在:1 失败:0"));
  const std::map<std::string, std::string> resumed = filesIn(scratch.path());
  QCOMPARE(resumed.size(), std::size_t{3});
  QVERIFY(resumed.at("大一-S.mp3") == kLarge);
  QVERIFY(resumed.at("大二-S.mp3") == kLarge);
  int ranges = 0;
  for (const std::string& request : fastServer.requests())
    ranges += request.find("Range: bytes=") != std::string::npos;
  QCOMPARE(ranges, 2);
}

// The download group below a second separator: greyed with the rest while
// the list is empty, "停止下载" and "显示下载" in its place while a download
// runs, whatever the list holds.
void DownloadWindowTest::listMenuOffersTheDownloads() {
  ScratchFolder scratch("lirvane_download_window_test_");
  QVERIFY(scratch.created());
  SongServer songServer(songRoutes(), kSlowRate);
  LoopbackServer service({httpAnswer(
      200, playlistOf(songServer, {{"大一", "/large1.mp3"}, {"大二", "/large2.mp3"}}))});
  Fixture f(service);
  const QStringList idle = kFirstItems + QStringList{"下载选中歌曲", "全部下载..."};
  const QStringList running = kFirstItems + QStringList{"停止下载", "显示下载"};
  const QPoint below(20, f.window.songList()->viewport()->height() - 5);

  MenuSeen seen = rightClick(f.window, below, -1);
  QCOMPARE(seen.texts, idle);
  QCOMPARE(seen.enabled, QList<bool>(7, false));

  f.fetch();
  seen = rightClick(f.window, firstRow(f.window), -1);
  QCOMPARE(seen.texts, idle);
  QCOMPARE(seen.enabled, QList<bool>(7, true));

  f.downloadAllInto(scratch.path());
  QVERIFY(f.running());
  seen = rightClick(f.window, firstRow(f.window), -1);
  QCOMPARE(seen.texts, running);
  QCOMPARE(seen.enabled, QList<bool>(7, true));

  // "显示下载" brings back the window the user closed.
  QVERIFY(f.downloads().close());
  QVERIFY(f.downloads().isHidden());
  rightClick(f.window, firstRow(f.window), kDownloadAllOrShowItem);
  QVERIFY(f.downloads().isVisible());

  // Emptying the list leaves the download running, and its items enabled.
  rightClick(f.window, firstRow(f.window), kClearAllItem);
  QCOMPARE(f.window.rowCount(), 0);
  seen = rightClick(f.window, below, -1);
  QCOMPARE(seen.texts, running);
  QCOMPARE(seen.enabled, (QList<bool>{false, false, false, false, false, true, true}));
  QVERIFY(f.running());

  rightClick(f.window, below, kDownloadSelectedOrStopItem);
  QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 10000);
  QVERIFY(f.totalLine().startsWith(QStringLiteral("下载已取消!!")));
  QCOMPARE(f.column(DownloadTableModel::kName), (QStringList{"大一-S", "大二-S"}));
  seen = rightClick(f.window, below, -1);
  QCOMPARE(seen.texts, idle);
  QCOMPARE(seen.enabled, QList<bool>(7, false));
}

// The program's own run: the user closes the main window while songs come
// in; it ends at once with exit code 0, leaving only .part files.
void DownloadWindowTest::closingTheMainWindowStopsTheDownload() {
  ScratchFolder scratch("lirvane_download_window_test_");
  QVERIFY(scratch.created());
  SongServer songServer(songRoutes(), kSlowRate);
  LoopbackServer service({httpAnswer(
      200, playlistOf(songServer, {{"大一", "/large1.mp3"}, {"大二", "/large2.mp3"}}))});
  RegexObject regex;

  QElapsedTimer sinceClose;
  bool downloading = false;
  FolderDialogSeen dialog;
  gui_test::whenShown(
      [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* window = qobject_cast<MainWindow*>(w); window && window->isActiveWindow()) {
            return static_cast<QWidget*>(window);
          }
        }
        return static_cast<QWidget*>(nullptr);
      },
      [&](QWidget* shown) {
        auto* main = static_cast<MainWindow*>(shown);
        // Checked after the run: the window must close whatever happens here.
        QTest::mouseClick(main->numberBox(), Qt::LeftButton);
        QTest::keyClicks(main->numberBox(), QStringLiteral("42"));
        QTest::mouseClick(main->fetchButton(), Qt::LeftButton);
        if (QTest::qWaitFor([main] { return main->rowCount() == 2; })) {
          chooseFolderWhenAsked(main, scratch.path(), dialog);
          rightClick(*main, firstRow(*main), kDownloadAllOrShowItem);
          downloading = QTest::qWaitFor([&] { return partFilesIn(scratch.path()) == 2; }, 20000);
        }
        sinceClose.start();
        main->close();
      });
  QCOMPARE(runMainWindow(regex, settingsFor(service)), 0);
  const qint64 closing = sinceClose.elapsed();
  QVERIFY(dialog.shown);
  QVERIFY(downloading);
  // The large songs would take a minute more at this rate.
  QVERIFY2(closing < 1000, qPrintable(QString::number(closing)));
  const std::map<std::string, std::string> files = filesIn(scratch.path());
  QCOMPARE(files.size(), std::size_t{2});
  for (const auto& [name, bytes] : files) {
    QVERIFY2(name.ends_with(".mp3.part"), name.c_str());
    QVERIFY2(bytes.size() < kLarge.size(), name.c_str());
  }
}

QTEST_MAIN(DownloadWindowTest)
#include "download_window_test.moc"
