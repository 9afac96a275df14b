// What screen readers are told about the window: the status bar and its parts,
// and the names of the result list's column headers. Read through the same
// accessible interfaces the platform bridge hands to assistive technology.
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/song_list_view.h"
#include "app/status_bar.h"

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void statusBarRole();
  void statusChildren_data();
  void statusChildren();
  void statusNamesFollowTexts_data();
  void statusNamesFollowTexts();
  void columnHeaders_data();
  void columnHeaders();

 private:
  std::unique_ptr<MainWindow> window_;
};

void AccessibilityTest::init() {
  window_ = std::make_unique<MainWindow>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void AccessibilityTest::cleanup() { window_.reset(); }

void AccessibilityTest::statusBarRole() {
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window_->statusBar());
  QVERIFY(bar);
  QCOMPARE(bar->role(), QAccessible::StatusBar);
  QCOMPARE(bar->childCount(), StatusBar::kPartCount);

  // Reached from the window the way a screen reader walks down to it.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
  QVERIFY(window);
  QVERIFY(window->indexOfChild(bar) >= 0);
  QCOMPARE(bar->parent()->object(), window_.get());
}

void AccessibilityTest::statusChildren_data() {
  QTest::addColumn<int>("part");
  QTest::addColumn<QString>("text");

  QTest::newRow("status") << 0 << QStringLiteral("状态：");
  QTest::newRow("count") << 1 << QStringLiteral("歌曲数量：");
  QTest::newRow("author") << 2 << QStringLiteral("作者：Mernalt");
  QTest::newRow("fourth") << 3 << QString();
  QTest::newRow("fifth") << 4 << QString();
}

void AccessibilityTest::statusChildren() {
  QFETCH(int, part);
  QFETCH(QString, text);

  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window_->statusBar());
  QVERIFY(bar);
  QAccessibleInterface* child = bar->child(part);
  QVERIFY(child);
  QCOMPARE(child->object(), window_->statusBar()->part(part));
  QCOMPARE(child->role(), QAccessible::StaticText);
  QCOMPARE(child->text(QAccessible::Name), text);
}

void AccessibilityTest::statusNamesFollowTexts_data() {
  QTest::addColumn<int>("part");
  QTest::addColumn<QString>("text");

  QTest::newRow("status replaced") << 0 << QStringLiteral("状态：完成");
  QTest::newRow("status emptied") << 0 << QString();
  QTest::newRow("count") << 1 << QStringLiteral("歌曲数量：12");
  QTest::newRow("hidden part") << 4 << QStringLiteral("x");
}

void AccessibilityTest::statusNamesFollowTexts() {
  QFETCH(int, part);
  QFETCH(QString, text);

  StatusBar* statusBar = window_->statusBar();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(statusBar);
  QVERIFY(bar);
  // Ask before the change too, so that an interface cached with the old
  // text would show.
  QAccessibleInterface* child = bar->child(part);
  QVERIFY(child);
  QVERIFY(child->text(QAccessible::Name) != text);

  statusBar->setPartText(part, text);
  QCOMPARE(child->text(QAccessible::Name), text);
  QCOMPARE(bar->child(part)->text(QAccessible::Name), statusBar->part(part)->text());
}

void AccessibilityTest::columnHeaders_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<QString>("name");

  QTest::newRow("title") << 0 << QStringLiteral("歌曲名/歌手");
  QTest::newRow("address") << 1 << QStringLiteral("歌曲地址");
}

void AccessibilityTest::columnHeaders() {
  QFETCH(int, column);
  QFETCH(QString, name);

  SongListView* list = window_->songList();
  const QAbstractItemModel* model = list->model();
  QVERIFY(model);
  // The name is the caption the header shows, whichever role a reader uses.
  QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), name);
  QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString(), name);

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
  QVERIFY(table);
  QVERIFY(table->tableInterface());
  QCOMPARE(table->tableInterface()->columnCount(), 2);
  QCOMPARE(table->tableInterface()->columnDescription(column), name);

  // The header cells are children of the table, in column order.
  QList<QAccessibleInterface*> headers;
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* child = table->child(i);
    if (child && child->role() == QAccessible::ColumnHeader) headers.append(child);
  }
  QCOMPARE(headers.size(), 2);
  QCOMPARE(headers[column]->text(QAccessible::Name), name);
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
