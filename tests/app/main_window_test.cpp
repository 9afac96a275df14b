// The main window on its own: layout, texts, focus, keys and the number box.
#include <QAccessible>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/number_box.h"
#include "app/song_list_view.h"
#include "app/status_bar.h"
#include "gui_test_support.h"

namespace {

// QTest::keyClicks takes Latin-1 only; other characters arrive as key events
// that carry the character as their text, as a keyboard layout would send them.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // Below 128, keyClick maps the character to a key code. Anything else goes out as
    // Qt::Key_unknown carrying the character as its text, so the number box has to judge by the
    // text, not by the key.
    if (c.unicode() < 128) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void windowSettings();
  void controlGeometry_data();
  void controlGeometry();
  void labelLook_data();
  void labelLook();
  void statusParts_data();
  void statusParts();
  void listColumns_data();
  void listColumns();
  void listBehaviour();
  void headerClickChangesNothing();
  void rowsAcrossInsertionsAndClears();
  void selectionShownOnlyWithFocus();

  void initialState();
  void tabCycle_data();
  void tabCycle();
  void escape_data();
  void escape();
  void enterAndF1DoNothing_data();
  void enterAndF1DoNothing();

  void typedCharactersFiltered_data();
  void typedCharactersFiltered();
  void editingKeysWork_data();
  void editingKeysWork();
  void inputMethodTextFiltered();
  void backspaceAndPaste();
  void numberBoxEmptiesOnFocus_data();
  void numberBoxEmptiesOnFocus();
  void pasteFromOwnMenuKeepsText();
  void numberBoxNamedByLabel();

 private:
  QWidget* control(const QString& name) const;

  // Built afresh in init and destroyed in cleanup, so focus, text and rows never carry over
  // between tests.
  std::unique_ptr<gui_test::WiredWindow> window_;
};

void MainWindowTest::init() {
  window_ = std::make_unique<gui_test::WiredWindow>();
  window_->show();
  // Focus checks depend on an active window; initialState expects the list to hold the focus from
  // the start.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void MainWindowTest::cleanup() { window_.reset(); }

QWidget* MainWindowTest::control(const QString& name) const {
  // Looks up a child by object name and returns null when no child has that name.
  return window_->findChild<QWidget*>(name);
}

void MainWindowTest::windowSettings() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("Mernalt Lirvane"));
  // The program's icon, small and large, from the resources built in.
  for (const int size : {16, 32, 256}) {
    // QIcon::pixmap never returns a pixmap larger than asked for but may return a smaller one, so
    // equality shows the icon holds an image at least that big.
    QCOMPARE(window_->windowIcon().pixmap(size, size).size(), QSize(size, size));
  }
  // The offscreen platform draws no frame: the client area is the outer size.
  QCOMPARE(window_->frameGeometry().size(), QSize(489, 314));
  // Equal minimum and maximum sizes make the window's size fixed.
  QCOMPARE(window_->minimumSize(), window_->maximumSize());

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Centred on the primary screen with integer halving: on an 800×600 screen the corner lands at
  // (155, 143).
  QCOMPARE(window_->frameGeometry().topLeft(),
           screen.topLeft() + QPoint((screen.width() - 489) / 2, (screen.height() - 314) / 2));

  const Qt::WindowFlags flags = window_->windowFlags();
  // The type bits must describe a plain top-level window; the hints below give a title bar with
  // only a close button.
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
  QVERIFY(flags & Qt::WindowTitleHint);
  QVERIFY(flags & Qt::WindowSystemMenuHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
}

void MainWindowTest::controlGeometry_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");

  QTest::newRow("透明标签2") << "titleLabel" << QRect(256, 0, 216, 32) << "Lirvane";
  QTest::newRow("透明标签1") << "numberLabel" << QRect(11, 12, 48, 16) << "QQ号码：";
  QTest::newRow("按钮1") << "fetchButton" << QRect(176, 8, 72, 20) << "音乐获取";
  QTest::newRow("编辑框1") << "numberBox" << QRect(67, 9, 104, 20) << "513602947";
  // A null QString, not an empty one, tells controlGeometry to skip the text check for the list.
  QTest::newRow("超级列表框1") << "songList" << QRect(5, 39, 475, 225) << QString();
}

void MainWindowTest::controlGeometry() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);

  QWidget* widget = control(name);
  QVERIFY(widget);
  QCOMPARE(widget->geometry(), geometry);
  QVERIFY(widget->isVisible());
  QVERIFY(widget->isEnabled());
  // The "text" property is read generically, so labels, buttons and the line edit share one check.
  if (!text.isNull()) QCOMPARE(widget->property("text").toString(), text);
}

void MainWindowTest::labelLook_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<int>("alignment");

  QTest::newRow("title") << "titleLabel" << QColor(255, 0, 0) << int(Qt::AlignCenter);
  QTest::newRow("number") << "numberLabel" << QColor(0, 0, 0)
                          << int(Qt::AlignLeft | Qt::AlignVCenter);
}

void MainWindowTest::labelLook() {
  QFETCH(QString, name);
  QFETCH(QColor, colour);
  QFETCH(int, alignment);

  auto* label = qobject_cast<QLabel*>(control(name));
  QVERIFY(label);
  // The label's text colour comes from the WindowText role of its palette.
  QCOMPARE(label->palette().color(QPalette::WindowText), colour);
  QCOMPARE(int(label->alignment()), alignment);
  QCOMPARE(label->textFormat(), Qt::PlainText);
  // No background fill, so the labels show the window behind them.
  QVERIFY(!label->autoFillBackground());
  QVERIFY(!label->wordWrap());
  QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void MainWindowTest::statusParts_data() {
  QTest::addColumn<int>("part");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("right");
  QTest::addColumn<QString>("text");

  // The parts sit edge to edge: each right edge is the next part's left edge.
  QTest::newRow("0") << 0 << 0 << 235 << "状态：";
  QTest::newRow("1") << 1 << 235 << 385 << "歌曲数量：";
  QTest::newRow("2") << 2 << 385 << 482 << "作者：Mernalt";
  QTest::newRow("3") << 3 << 482 << 532 << "";
  QTest::newRow("4") << 4 << 532 << 1018 << "";
}

void MainWindowTest::statusParts() {
  QFETCH(int, part);
  QFETCH(int, left);
  QFETCH(int, right);
  QFETCH(QString, text);

  StatusBar* bar = window_->statusBar();
  // Docked to the bottom of the client area, across its whole width.
  QCOMPARE(bar->geometry().bottom(), window_->height() - 1);
  QCOMPARE(bar->geometry().left(), 0);
  QCOMPARE(bar->width(), window_->width());
  QCOMPARE(bar->focusPolicy(), Qt::NoFocus);

  QLabel* label = bar->part(part);
  QVERIFY(label);
  QCOMPARE(label->geometry().left(), left);
  // Left plus width gives the exclusive right edge used in the data rows.
  QCOMPARE(label->geometry().left() + label->width(), right);
  QCOMPARE(label->text(), text);
  QCOMPARE(label->frameShadow(), QFrame::Sunken);
  // Vertical alignment is masked off; only left alignment is required.
  QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft));
  QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void MainWindowTest::listColumns_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<QString>("header");
  QTest::addColumn<int>("width");

  QTest::newRow("title and singer") << 0 << "歌曲名/歌手" << 140;
  QTest::newRow("address") << 1 << "歌曲地址" << 330;
}

void MainWindowTest::listColumns() {
  QFETCH(int, column);
  QFETCH(QString, header);
  QFETCH(int, width);

  SongListView* list = window_->songList();
  QCOMPARE(list->model()->columnCount(), 2);
  QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), header);
  QCOMPARE(list->columnWidth(column), width);
  // The alignment is read from the model's header data, not from the header view.
  const auto alignment =
      list->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
  QCOMPARE(int(alignment & Qt::AlignHorizontal_Mask), int(Qt::AlignLeft));
}

void MainWindowTest::listBehaviour() {
  SongListView* list = window_->songList();
  QCOMPARE(list->model()->rowCount(), 0);
  QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  QVERIFY(list->showGrid());
  // Tab must leave the list rather than move between cells, which tabCycle depends on.
  QVERIFY(!list->tabKeyNavigation());
  QVERIFY(!list->isSortingEnabled());
  QVERIFY(!list->verticalHeader()->isVisible());
  QVERIFY(list->horizontalHeader()->isVisible());
  // The headers stay clickable, but headerClickChangesNothing shows that clicks neither sort nor
  // select.
  QVERIFY(list->horizontalHeader()->sectionsClickable());
  QVERIFY(!list->horizontalHeader()->sectionsMovable());
}

void MainWindowTest::headerClickChangesNothing() {
  // The rows are out of alphabetical order, so any sort triggered by a header click would swap
  // them.
  gui_test::fill(*window_, {{"b-2", "http://b"}, {"a-1", "http://a"}});
  QHeaderView* header = window_->songList()->horizontalHeader();
  for (int section = 0; section < 2; ++section) {
    // Ten pixels into each section, away from the resize handle between sections.
    const QPoint middle(header->sectionViewportPosition(section) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
  }
  QCOMPARE(window_->cellText(0, 0), "b-2");
  QCOMPARE(window_->cellText(1, 0), "a-1");
  // A header click must not select a row either.
  QCOMPARE(window_->selectedRow(), -1);
}

// The list keeps each insertion's rows where they came and frees cleared
// rows a share at a time: every row must still read as its own, also when a
// clear comes before the last one's rows are freed.
void MainWindowTest::rowsAcrossInsertionsAndClears() {
  // Rows are numbered from first, so consecutive fills continue a single numbering: t0, t1, and so
  // on.
  const auto rowsFrom = [](int first, int count) {
    QList<gui_test::Row> rows;
    rows.reserve(count);
    for (int i = first; i < first + count; ++i)
      rows.append({QString("t%1").arg(i), QString("http://m/%1").arg(i)});
    return rows;
  };
  // Checks every row by its own number: the title through cellText in GBK, the address from the
  // model as displayed text. It then checks that one past the end and -1 both give an empty Text.
  const auto expectRows = [&](int count) {
    QCOMPARE(window_->rowCount(), count);
    QAbstractItemModel* model = window_->songList()->model();
    for (int i = 0; i < count; ++i) {
      QCOMPARE(window_->cellText(i, 0), utf8ToGbk(QString("t%1").arg(i).toStdString()));
      QCOMPARE(model->index(i, 1).data().toString(), QString("http://m/%1").arg(i));
    }
    QCOMPARE(window_->cellText(count, 0), Text());
    QCOMPARE(window_->cellText(-1, 0), Text());
  };

  // With big at 1, the three fills make four rows, t0 to t3; with 20000 they make 20003, enough
  // for the freeing of cleared rows to span more than one share.
  for (const int big : {1, 20000}) {
    gui_test::fill(*window_, rowsFrom(0, 1));
    gui_test::fill(*window_, rowsFrom(1, big));
    gui_test::fill(*window_, rowsFrom(1 + big, 2));
    expectRows(big + 3);
    window_->deleteAllRows();
    expectRows(0);
  }
  // Two clears in a row, the first one's rows not yet freed.
  gui_test::fill(*window_, rowsFrom(0, 3));
  // The clear is followed straight away by a new fill, before the event loop has run.
  window_->deleteAllRows();
  gui_test::fill(*window_, rowsFrom(0, 5));
  expectRows(5);
  // Lets the deferred freeing from the first clear run, which must leave the five new rows intact.
  QCoreApplication::processEvents();
  expectRows(5);
}

void MainWindowTest::selectionShownOnlyWithFocus() {
  gui_test::fill(*window_, {{"x", "y"}});
  SongListView* list = window_->songList();
  list->selectRow(0);
  // A point inside row 0 but right of its short text.
  const QPoint inRow(100, list->rowViewportPosition(0) + list->rowHeight(0) / 2);
  // The unselected background colour that the sampled pixel is compared against.
  const QColor base = list->palette().color(QPalette::Base);

  list->setFocus();
  QTRY_VERIFY(list->hasFocus());
  // With focus, the selected row is drawn in a highlight colour, so the pixel differs from the
  // base.
  QVERIFY(list->viewport()->grab().toImage().pixelColor(inRow) != base);

  window_->numberBox()->setFocus();
  QTRY_VERIFY(!list->hasFocus());
  // Without focus, the row is drawn like any other, yet the selection itself stays, as the next
  // check shows.
  QCOMPARE(list->viewport()->grab().toImage().pixelColor(inRow), base);
  QCOMPARE(window_->selectedRow(), 0);
}

void MainWindowTest::initialState() {
  // The list, not the number box, holds the focus when the window first shows, so the box has not
  // emptied itself yet.
  QCOMPARE(QApplication::focusWidget(), window_->songList());
  QCOMPARE(window_->numberBox()->text(), QStringLiteral("513602947"));
  // The caret is at the start and nothing is selected.
  QCOMPARE(window_->numberBox()->cursorPosition(), 0);
  QVERIFY(!window_->numberBox()->hasSelectedText());
  // Not a default button, so Return in the window does not press it.
  QVERIFY(!window_->fetchButton()->isDefault());
  QVERIFY(!window_->fetchButton()->autoDefault());
}

void MainWindowTest::tabCycle_data() {
  QTest::addColumn<bool>("backwards");
  QTest::addColumn<QStringList>("cycle");

  // Starting from the list's initial focus, four steps come round to the first control reached
  // again, which shows that the order wraps.
  QTest::newRow("Tab") << false << QStringList{"numberBox", "fetchButton", "songList", "numberBox"};
  QTest::newRow("Shift+Tab") << true
                             << QStringList{"fetchButton", "numberBox", "songList", "fetchButton"};
}

void MainWindowTest::tabCycle() {
  QFETCH(bool, backwards);
  QFETCH(QStringList, cycle);

  for (const QString& expected : cycle) {
    QWidget* from = QApplication::focusWidget();
    QVERIFY(from);
    if (backwards) {
      // Shift+Tab arrives as Key_Backtab with the Shift modifier, as Qt delivers it.
      QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
      QTest::keyClick(from, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), control(expected));
  }
}

void MainWindowTest::escape_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("closes");

  for (const char* focus : {"songList", "numberBox", "fetchButton"}) {
    // addRow formats the row name, giving one Esc row and one Shift+Esc row per control.
    QTest::addRow("Esc in %s", focus) << focus << Qt::KeyboardModifiers() << true;
    QTest::addRow("Shift+Esc in %s", focus)
        << focus << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
  }
}

void MainWindowTest::escape() {
  QFETCH(QString, focus);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, closes);

  // The spy counts emissions of closing: Esc must close the window and emit it exactly once.
  QSignalSpy closing(window_.get(), &MainWindow::closing);
  control(focus)->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), control(focus));
  QTest::keyClick(control(focus), Qt::Key_Escape, modifiers);
  // Plain Esc closes the window from any control; with Shift held it does nothing.
  QCOMPARE(window_->isVisible(), !closes);
  QCOMPARE(closing.count(), closes ? 1 : 0);
}

void MainWindowTest::enterAndF1DoNothing_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("presses");

  // Return, Enter and F1 do nothing even with the focus on the button; only Space presses it.
  QTest::newRow("Return") << int(Qt::Key_Return) << 0;
  QTest::newRow("Enter") << int(Qt::Key_Enter) << 0;
  QTest::newRow("F1") << int(Qt::Key_F1) << 0;
  QTest::newRow("Space") << int(Qt::Key_Space) << 1;
}

void MainWindowTest::enterAndF1DoNothing() {
  QFETCH(int, key);
  QFETCH(int, presses);

  QSignalSpy fetch(window_.get(), &MainWindow::fetchRequested);
  QPushButton* button = window_->fetchButton();
  button->setFocus();
  QTRY_VERIFY(button->hasFocus());
  QTest::keyClick(button, Qt::Key(key));
  QCOMPARE(fetch.count(), presses);
  QVERIFY(button->hasFocus());
  QVERIFY(window_->isVisible());

  // A mouse click still fetches, so the zero counts above come from the keys, not from a disabled
  // button.
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(fetch.count(), presses + 1);
}

void MainWindowTest::typedCharactersFiltered_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");

  // Only ASCII digits and dashes are kept; letters and spaces are dropped where they stand.
  QTest::newRow("digits, dash, letter, space") << "12a-3 4" << "12-34";
  QTest::newRow("dashes anywhere") << "--1--" << "--1--";
  QTest::newRow("punctuation") << "1.2,3+4_" << "1234";
  // Full-width digits are dropped even though Unicode counts them as digits.
  QTest::newRow("full-width digits and CJK") << "１２号5" << "5";
}

void MainWindowTest::typedCharactersFiltered() {
  QFETCH(QString, typed);
  QFETCH(QString, kept);

  NumberBox* box = window_->numberBox();
  box->setFocus();
  QTRY_VERIFY(box->hasFocus());
  // The box empties itself on gaining the focus, so typing starts from an empty box.
  QVERIFY(box->text().isEmpty());
  typeText(box, typed);
  QCOMPARE(box->text(), kept);
}

void MainWindowTest::editingKeysWork_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("keyText");  // as X11 delivers it
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<int>("selectionStart");  // -1: caret at the start, nothing selected
  QTest::addColumn<QString>("kept");
  QTest::addColumn<QString>("clipboard");

  // The control character that Delete carries as its text; Backspace carries 8.
  const QString del(QChar(0x7F));
  const QString untouched = QStringLiteral("what the user had copied");
  // A selectionStart of 1 selects two characters, the "23" of "12345", so removing them leaves
  // "145". Only Shift+Delete puts the removed text on the clipboard.
  QTest::newRow("Delete at the start") << int(Qt::Key_Delete) << del << Qt::KeyboardModifiers() << -1
                                       << "2345" << untouched;
  QTest::newRow("Delete a selection") << int(Qt::Key_Delete) << del << Qt::KeyboardModifiers() << 1
                                      << "145" << untouched;
  QTest::newRow("Shift+Delete cuts a selection")
      << int(Qt::Key_Delete) << del << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << "145" << "23";
  QTest::newRow("Backspace a selection") << int(Qt::Key_Backspace) << QString(QChar(8))
                                         << Qt::KeyboardModifiers() << 1 << "145" << untouched;
}

void MainWindowTest::editingKeysWork() {
  QFETCH(int, key);
  QFETCH(QString, keyText);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(int, selectionStart);
  QFETCH(QString, kept);
  QFETCH(QString, clipboard);

  NumberBox* box = window_->numberBox();
  box->setFocus();
  QTRY_VERIFY(box->hasFocus());
  // Set after focusing, so the cut row can tell a cut apart from an untouched clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("what the user had copied"));
  QTest::keyClicks(box, "12345");
  QTest::keyClick(box, Qt::Key_Home);
  if (selectionStart >= 0) box->setSelection(selectionStart, 2);
  // Sent with explicit text, as a real keyboard delivers these keys.
  QTest::sendKeyEvent(QTest::Click, box, Qt::Key(key), keyText, modifiers);
  QCOMPARE(box->text(), kept);
  QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void MainWindowTest::inputMethodTextFiltered() {
  NumberBox* box = window_->numberBox();
  box->setFocus();
  QTRY_VERIFY(box->hasFocus());
  QInputMethodEvent commit;
  // Committed input-method text goes through the same filter as typing: "7号-8a" becomes "7-8".
  commit.setCommitString(QStringLiteral("7号-8a"));
  QApplication::sendEvent(box, &commit);
  QCOMPARE(box->text(), QStringLiteral("7-8"));
}

void MainWindowTest::backspaceAndPaste() {
  NumberBox* box = window_->numberBox();
  box->setFocus();
  QTRY_VERIFY(box->hasFocus());
  QTest::keyClicks(box, "123");
  QTest::keyClick(box, Qt::Key_Backspace);
  QCOMPARE(box->text(), QStringLiteral("12"));

  QGuiApplication::clipboard()->setText(QStringLiteral("ab c号"));
  // Pasted text is not filtered: the letters, the space and the CJK character go in unchanged
  // after "12".
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(box->text(), QStringLiteral("12ab c号"));
}

void MainWindowTest::numberBoxEmptiesOnFocus_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("click") << "click";
  QTest::newRow("Tab") << "tab";
  QTest::newRow("re-activation") << "reactivate";
}

void MainWindowTest::numberBoxEmptiesOnFocus() {
  QFETCH(QString, how);

  NumberBox* box = window_->numberBox();
  if (how == "click") {
    QTest::mouseClick(box, Qt::LeftButton);
  } else if (how == "tab") {
    // Tab from the list, which holds the focus at the start, moves the focus to the box.
    QTest::keyClick(window_->songList(), Qt::Key_Tab);
  } else {
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, "55");
    QCOMPARE(box->text(), QStringLiteral("55"));
    // Another program's window comes to the front, then ours again.
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Losing the focus to another window leaves the text as it was.
    QCOMPARE(box->text(), QStringLiteral("55"));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  QTRY_VERIFY(box->hasFocus());
  // Each way of gaining the focus empties the box.
  QCOMPARE(box->text(), QString());
}

void MainWindowTest::pasteFromOwnMenuKeepsText() {
  NumberBox* box = window_->numberBox();
  box->setFocus();
  QTRY_VERIFY(box->hasFocus());
  QTest::keyClicks(box, "12");
  QGuiApplication::clipboard()->setText(QStringLiteral("-ab"));

  // The box's own context menu hands the focus back when it closes; that must
  // not count as gaining it, or the box would empty itself before the paste.
  bool pasted = false;
  gui_test::whenShown(gui_test::activePopup, [&pasted](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    QAction* paste = nullptr;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
      // Matched by prefix, so any text after the item's label does not matter.
      if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
    }
    if (paste) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
      pasted = true;
    }
    popup->close();
  });
  const QPoint middle = box->rect().center();
  // Sent directly instead of a right click, so the box opens its own menu.
  QContextMenuEvent request(QContextMenuEvent::Mouse, middle, box->mapToGlobal(middle));
  QApplication::sendEvent(box, &request);
  QTRY_VERIFY(pasted);  // the box opens its menu without blocking
  QTRY_VERIFY(box->hasFocus());
  // "12" survived the menu closing, and "-ab" was pasted after it.
  QCOMPARE(box->text(), QStringLiteral("12-ab"));
}

void MainWindowTest::numberBoxNamedByLabel() {
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window_->numberBox());
  QVERIFY(box);
  // The box's accessible name must read as the label's text.
  QCOMPARE(box->text(QAccessible::Name), window_->numberLabel()->text());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
