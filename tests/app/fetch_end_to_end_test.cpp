// The real window fetching from a loopback server: typing, clicking
// "音乐获取", the rows and the status texts, and closing during a fetch.
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include <QClipboard>

#include "app/entry_routine.h"
#include "app/main_window.h"
#include "app/number_box.h"
#include "app/song_list_view.h"
#include "app/status_bar.h"
#include "gui_test_support.h"
#include "presenter/window_presenter.h"
#include "regex/regex_object.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"

namespace {

const QString kDone = QStringLiteral("获取完成!!空间音乐总数:");
// The fetches' stall time-out. A wait that only a stall could end lasts this
// long, so the times the tests allow are fractions of it: far from it, and
// still loose for a loaded machine under the sanitizers.
constexpr std::chrono::milliseconds kStallTimeout = std::chrono::seconds(5);

std::string gbkSong(const char* singer, const char* title, const char* address) {
  return songXml(utf8ToGbk(singer), utf8ToGbk(title), address);
}

std::string threeSongs() {
  return playlistXml({gbkSong("周杰伦", "七里香", "http://m.example/1.mp3"),
                      gbkSong("林俊杰", "江南", "http://m.example/2.mp3"),
                      gbkSong("王菲", "红豆", "http://m.example/3.mp3")});
}

PresenterSettings settingsFor(const LoopbackServer& server, PresenterSettings settings = {}) {
  settings.fetch.urlPrefix = server.url("/fcg-bin/cgi_playlist_xml.fcg?uin=");
  settings.fetch.http.stallTimeout = kStallTimeout;
  return settings;
}

// The window wired to its presenter, as the program has it.
struct Fixture {
  explicit Fixture(const LoopbackServer& server, PresenterSettings settings = {})
      : window(settingsFor(server, std::move(settings))),
        statuses(window.statusBar(), &StatusBar::partTextChanged) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }

  void typeNumber(const QString& number) {
    QTest::mouseClick(window.numberBox(), Qt::LeftButton);  // empties the box
    QTest::keyClicks(window.numberBox(), number);
  }
  void clickFetch() { QTest::mouseClick(window.fetchButton(), Qt::LeftButton); }
  QString status() const { return window.statusBar()->partText(0); }
  QStringList statusTexts() const {
    QStringList texts;
    for (const QList<QVariant>& args : statuses) {
      if (args.at(0).toInt() == 0) texts << args.at(1).toString();
    }
    return texts;
  }
  QStringList column(int c) {
    QStringList cells;
    for (int row = 0; row < window.rowCount(); ++row) {
      cells << QString::fromStdString(gbkToUtf8(window.cellText(row, c)).str());
    }
    return cells;
  }

  gui_test::WiredWindow window;
  QSignalSpy statuses;
};

}  // namespace

class FetchEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void threeSongsBecomeThreeRows();
  void answersWithoutSongsKeepOrReplaceRows_data();
  void answersWithoutSongsKeepOrReplaceRows();
  void clearingWhileFillingThenCopyingALaterRow();
  void secondClickDuringAFetchChangesNothing();
  void closingDuringAHungFetchEndsPromptly();
};

void FetchEndToEndTest::threeSongsBecomeThreeRows() {
  LoopbackServer server({httpAnswer(200, threeSongs())});
  Fixture f(server);
  f.typeNumber("513602947");
  f.clickFetch();
  QTRY_COMPARE(f.status(), "QQ:513602947" + kDone + "3");

  QCOMPARE(server.requests().size(), std::size_t{1});
  QVERIFY(server.requests().at(0).starts_with(
      "GET /fcg-bin/cgi_playlist_xml.fcg?uin=513602947 HTTP/1.0\r\n"));
  QCOMPARE(f.column(0), QStringList({"七里香-周杰伦", "江南-林俊杰", "红豆-王菲"}));
  QCOMPARE(f.column(1), QStringList({"http://m.example/1.mp3", "http://m.example/2.mp3",
                                     "http://m.example/3.mp3"}));
  // The three rows come in one slice, announced by its last song.
  QCOMPARE(f.statusTexts(), QStringList({
                                "获取中..",
                                "红豆 － 王菲  地址:http://m.example/3.mp3",
                                "QQ:513602947" + kDone + "3",
                            }));
  // Only the first part ever changes.
  QCOMPARE(f.window.statusBar()->partText(1), QStringLiteral("歌曲数量："));
}

void FetchEndToEndTest::answersWithoutSongsKeepOrReplaceRows_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("finalStatus");
  QTest::addColumn<int>("rowsAfter");

  QTest::newRow("empty body keeps the rows") << 200 << QByteArray() << "QQ:42" + kDone + "0" << 2;
  QTest::newRow("a page without songs empties the list")
      << 200 << QByteArray("<playlist></playlist>") << "QQ:42" + kDone + "0" << 0;
  QTest::newRow("an error status is a failure and keeps the rows")
      << 404 << QByteArray("<html>Not Found</html>") << QStringLiteral("QQ:42获取失败!!HTTP 404")
      << 2;
}

void FetchEndToEndTest::answersWithoutSongsKeepOrReplaceRows() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(QString, finalStatus);
  QFETCH(int, rowsAfter);

  LoopbackServer server({httpAnswer(status, body.toStdString())});
  Fixture f(server);
  gui_test::fill(f.window, {{"旧歌-旧人", "http://old/1"}, {"旧歌二-旧人", "http://old/2"}});
  f.typeNumber("42");
  f.clickFetch();
  QTRY_COMPARE(f.status(), finalStatus);
  QCOMPARE(f.window.rowCount(), rowsAfter);
  if (rowsAfter == 2) QCOMPARE(f.column(0), QStringList({"旧歌-旧人", "旧歌二-旧人"}));
}

// Emptying the list early in a long fill, then copying one of the last rows,
// once put another song on the clipboard than the row showed.
void FetchEndToEndTest::clearingWhileFillingThenCopyingALaterRow() {
  constexpr int kSongs = 2000;
  std::vector<std::string> songs;
  for (int i = 0; i < kSongs; ++i) {
    const std::string n = std::to_string(i);
    songs.push_back(songXml("s" + n, "t" + n, "http://m.example/" + n + ".mp3"));
  }
  LoopbackServer server({httpAnswer(200, playlistXml(songs))});
  // A clock that moves a millisecond at every reading keeps slices small
  // however fast this machine is.
  PresenterSettings settings;
  auto ticks = std::make_shared<int>(0);
  settings.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds((*ticks)++)); };
  Fixture f(server, settings);
  int clearedAt = -1;
  QObject::connect(f.window.statusBar(), &StatusBar::partTextChanged, &f.window,
                   [&f, &clearedAt](int, const QString& text) {
                     if (clearedAt < 0 && text.startsWith(QStringLiteral("t"))) {
                       clearedAt = f.window.rowCount();
                       f.window.presenter.onClearAll();
                     }
                   });
  f.clickFetch();
  QTRY_COMPARE(f.status(), "QQ:513602947" + kDone + QString::number(kSongs));
  QVERIFY(clearedAt > 0 && clearedAt < kSongs / 2);
  QCOMPARE(f.window.rowCount(), kSongs - clearedAt);

  // Right-click the second last row and copy: the clipboard gets that row.
  SongListView* list = f.window.songList();
  const int row = f.window.rowCount() - 2;
  list->scrollToBottom();
  const QPoint at(20, list->rowViewportPosition(row) + list->rowHeight(row) / 2);
  gui_test::whenShown(gui_test::activePopup, [](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    if (menu) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
  });
  gui_test::whenShown(gui_test::activeModal, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
  QCOMPARE(f.window.selectedRow(), row);
  const QString shown = f.column(0).at(row);
  QCOMPARE(shown, QString("t%1-s%1").arg(kSongs - 2));
  QTRY_COMPARE(QGuiApplication::clipboard()->text(), shown);
}

void FetchEndToEndTest::secondClickDuringAFetchChangesNothing() {
  // The body's second half comes a quarter of the stall time-out after the
  // first, so the fetch is still running at the second click.
  ScriptedAnswer slow = httpAnswer(200, threeSongs());
  slow.pieces = 2;
  slow.pause = kStallTimeout / 4;
  LoopbackServer server({slow});
  Fixture f(server);
  f.typeNumber("7");
  f.clickFetch();
  QTRY_COMPARE(server.requests().size(), std::size_t{1});
  QVERIFY(f.window.presenter.fetching());
  f.clickFetch();
  QVERIFY(f.window.fetchButton()->isEnabled());
  QTRY_COMPARE(f.status(), "QQ:7" + kDone + "3");
  QCOMPARE(server.requests().size(), std::size_t{1});
  QCOMPARE(f.window.rowCount(), 3);
  QCOMPARE(f.statusTexts().count(QStringLiteral("获取中..")), 1);
}

void FetchEndToEndTest::closingDuringAHungFetchEndsPromptly() {
  ScriptedAnswer hang;
  hang.then = ScriptedAnswer::Then::kHang;
  LoopbackServer server({hang});
  RegexObject regex;

  QElapsedTimer sinceClose;
  gui_test::whenShown(
      [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* window = qobject_cast<MainWindow*>(w); window && window->isVisible()) {
            return static_cast<QWidget*>(window);
          }
        }
        return static_cast<QWidget*>(nullptr);
      },
      [&](QWidget* window) {
        auto* main = static_cast<MainWindow*>(window);
        QTest::mouseClick(main->fetchButton(), Qt::LeftButton);
        // Checked after the run: the window must close whatever happens here.
        (void)QTest::qWaitFor([&server] { return !server.requests().empty(); });
        sinceClose.start();
        main->close();
      });
  QCOMPARE(runMainWindow(regex, settingsFor(server)), 0);
  QCOMPARE(server.requests().size(), std::size_t{1});
  QVERIFY(sinceClose.isValid());
  // Far inside the stall time-out: the close cancelled the transfer.
  QVERIFY2(sinceClose.elapsed() < (kStallTimeout / 2).count(),
           qPrintable(QString::number(sinceClose.elapsed())));
}

QTEST_MAIN(FetchEndToEndTest)
#include "fetch_end_to_end_test.moc"
