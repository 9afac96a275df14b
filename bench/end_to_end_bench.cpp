// The real main window (offscreen) fetching from a loopback server: from the
// click on "音乐获取" to the final status, start-up to the first paint, and
// one update of the download window.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/download_window.h"
#include "app/main_window.h"
#include "app/memory_tuning.h"
#include "app/presenter_wiring.h"
#include "app/status_bar.h"
#include "playlist_generator.h"
#include "presenter/window_presenter.h"
#include "regex/regex_object.h"
#include "support/loopback_server.h"

namespace {

// Linux keeps the peak resident size since the last reset; resetting it after
// the set-up leaves out the document generator's own peak.
// The allocator first hands back what an earlier run freed, so that only
// this run's own memory shows.
void resetPeakResident() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Records the longest time the event loop went without running a zero-delay
// timer: how long the window could not repaint or take input.
class StallWatch {
 public:
  StallWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longestMs_ = std::max(longestMs_, clock_.nsecsElapsed() / 1e6);
      clock_.restart();
    });
    clock_.start();
    timer_.start(0);
  }
  double longestMs() const { return longestMs_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double longestMs_ = 0;
};

void BM_EndToEnd(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  std::string answer = generatePlaylist(songs);
  const std::size_t documentBytes = answer.size();
  answer.insert(0, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(documentBytes) + "\r\n\r\n");
  LoopbackServer server({ScriptedAnswer{std::move(answer)}});

  RegexObject regex;
  MainWindow window;
  PresenterSettings settings;
  settings.fetch.urlPrefix = server.url("/fcg-bin/cgi_playlist_xml.fcg?uin=");
  WindowPresenter presenter(window, regex, window.guiThreadRunner(), settings);
  connectPresenter(window, presenter);
  window.show();
  QCoreApplication::processEvents();
  resetPeakResident();

  const QString done = QStringLiteral("获取完成!!空间音乐总数:") + QString::number(songs);
  double longestStall = 0;
  for (auto _ : state) {
    bool finished = false;
    const QMetaObject::Connection watch = QObject::connect(
        window.statusBar(), &StatusBar::partTextChanged, [&](int, const QString& text) {
          if (text.endsWith(done)) finished = true;
        });
    StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    window.fetchButton()->click();
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    longestStall = std::max(longestStall, stalls.longestMs());
    QObject::disconnect(watch);
  }
  window.close();
  state.counters["songs"] = songs;
  state.counters["longest_stall_ms"] = longestStall;
  state.counters["peak_rss_mb"] = peakResidentMegabytes();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(documentBytes));
}
// One repetition: a repeated run's peak memory would also count what the
// allocator kept back from the run before.
BENCHMARK(BM_EndToEnd)
    ->Arg(300)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Paint events reach the window's widgets only once it is on screen.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void BM_StartUpToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    auto regex = std::make_unique<RegexObject>();
    FirstPaint paint;
    MainWindow window;
    window.installEventFilter(&paint);
    window.show();
    while (!paint.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    window.close();
  }
}
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// One update of the download window, as the presenter hands it over while
// 8 songs (the most at once) come in, and the repaint it causes: the GUI
// time each update takes, which must stay well inside one slice (8 ms)
// however long the list.
void BM_DownloadWindowUpdate(benchmark::State& state) {
  const auto songs = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kRunning = 8;
  MainWindow owner;
  DownloadWindow& window = *owner.downloadWindow();
  std::vector<Utf8> names;
  for (std::size_t i = 0; i < songs; ++i) names.emplace_back("歌曲" + std::to_string(i) + "-歌手");
  window.startDownloadWindow(names);
  QCoreApplication::processEvents();

  int step = 0;
  for (auto _ : state) {
    DownloadUpdate update;
    const double share = (step++ % 100) / 100.0;
    for (std::size_t row = 0; row < kRunning; ++row) {
      update.rows.push_back(
          {row, {Utf8("4.2 MB"), share, Utf8("下载中 " + std::to_string(step % 100) + "%")}});
    }
    update.total = share / 2;
    update.totalLine = Utf8("已完成 12/40，2.3 MB/s，剩余约 0:35");
    QElapsedTimer clock;
    clock.start();
    window.updateDownloadWindow(update);
    QCoreApplication::processEvents();  // the repaint
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
  }
  state.counters["songs"] = static_cast<double>(songs);
}
BENCHMARK(BM_DownloadWindowUpdate)
    ->Arg(40)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A download's start: the window's rows made for every song, shown, and the
// first paint. It runs once a download, on the GUI thread.
void BM_DownloadWindowStart(benchmark::State& state) {
  const auto songs = static_cast<std::size_t>(state.range(0));
  MainWindow owner;
  DownloadWindow& window = *owner.downloadWindow();
  std::vector<Utf8> names;
  for (std::size_t i = 0; i < songs; ++i) names.emplace_back("歌曲" + std::to_string(i) + "-歌手");
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    window.startDownloadWindow(names);
    QCoreApplication::processEvents();  // the paint
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
  }
  state.counters["songs"] = static_cast<double>(songs);
}
BENCHMARK(BM_DownloadWindowStart)
    ->Arg(40)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The offscreen platform warns about window hints it cannot honour, once a
// window; the table has no use for it.
void dropWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv) {
  // No display needed: the window is drawn offscreen, as in the GUI tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(dropWarnings);
  keepLargeBuffersOutOfTheHeap();  // as the program does
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
