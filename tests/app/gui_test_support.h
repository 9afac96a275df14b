// Helpers for driving the window's popup menu and message boxes from tests.
//
// QMenu::exec and QMessageBox::exec block in a nested event loop; a test
// reaches them through a timer that polls from inside that loop.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "app/download_window.h"
#include "app/main_window.h"
#include "app/presenter_wiring.h"
#include "common/gbk.h"
#include "presenter/window_presenter.h"
#include "regex/regex_object.h"

namespace gui_test {

// Polls the event loop until `find` returns a widget, then runs `act` on it
// once. Gives up after a few seconds so that a missing widget fails the test
// instead of leaving a timer behind.
inline void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, find, act] {
    QWidget* found = find();
    if (!found && ++*tries < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (found) act(found);
  });
  timer->start();
}

// The open menu, once the platform has made it the focus window: a user acts
// on a menu that is up, and a menu closed before that news (a queued event)
// arrives would leave no window active afterwards.
inline QWidget* activePopup() {
  QWidget* popup = QApplication::activePopupWidget();
  return popup && popup->windowHandle() == QGuiApplication::focusWindow() ? popup : nullptr;
}
inline QWidget* activeModal() { return QApplication::activeModalWidget(); }

// Watches, while it lives, for windows that `find` reports (popups or modal
// boxes), closes each one and remembers that it saw one. For checking that an
// action opens nothing: a box opened by exec() would otherwise block the test.
class UnwantedWindowWatch {
 public:
  explicit UnwantedWindowWatch(QWidget* (*find)()) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, find] {
      if (QWidget* w = find()) {
        seen_ = true;
        w->close();
      }
    });
    timer_.start();
  }
  bool seen() const { return seen_; }

 private:
  QTimer timer_;
  bool seen_ = false;
};

struct Row {
  QString title;
  QString address;
};

// The rows as the list holds them, in GBK.
inline std::vector<SongRow> songRows(const QList<Row>& rows) {
  std::vector<SongRow> converted;
  for (const Row& row : rows) {
    converted.push_back({utf8ToGbk(row.title.toStdString()), utf8ToGbk(row.address.toStdString())});
  }
  return converted;
}

// Fills the list through the operation a fetch uses.
inline void fill(WindowView& view, const QList<Row>& rows) { view.appendRows(songRows(rows)); }

// The main window with its presenter, wired as the program wires them; with
// `downloads`, its download window too, and the list menu offers downloads.
class WiredWindow : public MainWindow {
 public:
  explicit WiredWindow(const PresenterSettings& settings = {}, bool downloads = false)
      : presenter(*this, regex, guiThreadRunner(), settings,
                  downloads ? downloadWindow() : nullptr) {
    connectPresenter(*this, presenter);
  }

  RegexObject regex;
  WindowPresenter presenter;  // destroyed first: its worker is joined while the window exists
};

}  // namespace gui_test
