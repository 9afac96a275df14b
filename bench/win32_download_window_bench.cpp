// The Win32 download window's two costs on the GUI thread: making its rows
// when a download starts, and one update as the presenter hands it (a few
// rows, the total bar and line), painting included. An update must fit in
// one slice of GUI time (~8 ms) however long the list is. Needs a display:
//   scripts/wine-gui-run.sh build/windows/bench/win32_download_window_bench.exe
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "presenter/download_texts.h"
#include "win32/download_window.h"

namespace {

// A plain top-level window to own the download window, as the main window does.
HWND ownerWindow() {
  static const HWND owner =
      CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
  return owner;
}

std::vector<Utf8> songNames(std::size_t count) {
  std::vector<Utf8> names;
  for (std::size_t n = 0; n < count; ++n) names.emplace_back("歌曲 " + std::to_string(n) + "-歌手");
  return names;
}

void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void BM_StartDownloadWindow(benchmark::State& state) {
  const auto window = DownloadWindow::create(GetModuleHandleW(nullptr), ownerWindow());
  const std::vector<Utf8> names = songNames(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    window->startDownloadWindow(names);
    UpdateWindow(window->handle());
  }
  pumpMessages();
}
BENCHMARK(BM_StartDownloadWindow)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// Four songs running at once, as the download's default runs them: each
// update moves their rows and the total, and the window repaints what moved.
void BM_UpdateDownloadWindow(benchmark::State& state) {
  const auto window = DownloadWindow::create(GetModuleHandleW(nullptr), ownerWindow());
  const std::size_t rows = static_cast<std::size_t>(state.range(0));
  window->startDownloadWindow(songNames(rows));
  UpdateWindow(window->handle());
  pumpMessages();
  double progress = 0;
  for (auto _ : state) {
    progress = progress >= 1 ? 0 : progress + 0.01;
    DownloadUpdate update;
    for (std::size_t row = 0; row < 4; ++row) {
      update.rows.emplace_back(
          row, DownloadRowState{sizeText(4'000'000), progress, runningState(progress)});
    }
    update.total = progress / 2;
    update.totalLine = Utf8("已完成 12/" + std::to_string(rows) + "，2.3 MB/s，剩余约 0:35");
    window->updateDownloadWindow(update);
    UpdateWindow(window->handle());
    RedrawWindow(window->handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  pumpMessages();
}
BENCHMARK(BM_UpdateDownloadWindow)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
