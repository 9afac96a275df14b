// Makes the README's picture of the download window (scripts/
// download-screenshot-windows.sh runs it under Wine on a private X server): the
// program with a filled list downloads into a scratch folder from loopback
// stand-ins, one song at a time, and once three songs are done and the
// fourth is part-way the screen round both windows is saved as a BMP.
//
//   download_screenshot.exe OUT.bmp
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"
#include "win32/control_ids.h"
#include "win32/wide_text.h"
#include "win32/window_driver.h"

namespace {

using namespace stand_in_songs;

using namespace std::chrono_literals;
using namespace win32_ids;

struct Listed {
  const char* title;  // UTF-8
  const char* singer;
};

// Songs a list might hold.
const Listed kSongs[] = {
    {"晴天", "周杰伦"}, {"红豆", "王菲"},   {"十年", "陈奕迅"}, {"江南", "林俊杰"},
    {"遇见", "孙燕姿"}, {"倔强", "五月天"}, {"山丘", "李宗盛"}, {"平凡之路", "朴树"},
};
constexpr std::size_t kQuick = 3;  // served at once; the rest slowly

std::wstring programPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"window_under_test.exe";
}

// The screen's pixels in `area` as a 24-bit bottom-up BMP file.
bool saveScreen(const RECT& area, const std::wstring& file) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  header.bfSize = header.bfOffBits + imageBytes;
  std::ofstream out(std::filesystem::path(file), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), imageBytes);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out.good();
}

int fail(const char* what) {
  std::fprintf(stderr, "download_screenshot: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count != 2) return fail("usage: download_screenshot.exe OUT.bmp");
  std::map<std::string, SongRoute> quickRoutes, slowRoutes;
  for (std::size_t n = 0; n < std::size(kSongs); ++n) {
    const std::string path = "/song/" + std::to_string(1000 + n) + ".mp3";
    (n < kQuick ? quickRoutes : slowRoutes)[path] = audio(mp3(3'400'000 + n * 350'000, 'a'));
  }
  SongServer quick(quickRoutes);
  SongServer slow(slowRoutes, 600'000);  // about 0.6 MB/s: the fourth song takes a few seconds
  std::vector<std::string> entries;
  for (std::size_t n = 0; n < std::size(kSongs); ++n) {
    const std::string path = "/song/" + std::to_string(1000 + n) + ".mp3";
    entries.push_back(songXml(utf8ToGbk(std::string_view(kSongs[n].singer)),
                              utf8ToGbk(std::string_view(kSongs[n].title)),
                              (n < kQuick ? quick : slow).url(path)));
  }
  LoopbackServer service({httpAnswer(200, playlistXml(entries))});
  ScratchFolder folder("lirvane-screenshot-");

  WindowDriver window(programPath(),
                      L"--jobs 1 --service " + toWide(service.url("/playlist?uin=")));
  if (!window.started()) return fail("the program did not start");
  window.pressKey(window.control(kSongList), VK_TAB);
  waitUntil([&] { return window.numberBoxText().empty(); }, 5s);
  window.type(window.control(kNumberBox), L"513602947");
  waitUntil([&] { return window.numberBoxText() == L"513602947"; }, 5s);
  window.click(kFetchButton);
  if (!waitUntil([&] { return window.rowCount() == static_cast<int>(std::size(kSongs)); }, 15s)) {
    return fail("the list did not fill");
  }
  std::this_thread::sleep_for(500ms);  // the closing status

  if (!window.chooseFromListMenu(2, L"全部下载...")) return fail("no 全部下载... in the menu");
  const HWND dialog = window.folderDialog(20s);
  if (dialog == nullptr) return fail("no folder dialog");
  WindowDriver::chooseFolder(dialog, folder.path().wstring());
  HWND download = nullptr;
  if (!waitUntil(
          [&] {
            return (download = window.downloadWindow()) != nullptr && IsWindowVisible(download);
          },
          10s)) {
    return fail("no download window");
  }

  // Side by side, overlapping a little, as a user might leave them.
  SetWindowPos(window.handle(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(download, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const HWND list = GetDlgItem(download, kDownloadList);
  // The fourth song's percent, from its row's text ("下载中 42%"); -1 before then.
  const auto fourthPercent = [&] {
    const std::wstring state = window.itemText(list, static_cast<int>(kQuick), 3);
    const std::wstring running = L"下载中 ";
    return state.starts_with(running) ? _wtoi(state.c_str() + running.size()) : -1;
  };
  const bool partWay = waitUntil(
      [&] {
        const int percent = fourthPercent();
        return percent >= 40 && percent <= 80 &&
               WindowDriver::textOf(GetDlgItem(download, kTotalLine)).find(L"剩余约") !=
                   std::wstring::npos;
      },
      30s);
  if (!partWay) return fail("the fourth song never got part-way");

  RECT main{}, shown{};
  GetWindowRect(window.handle(), &main);
  GetWindowRect(download, &shown);
  RECT both{};
  UnionRect(&both, &main, &shown);
  InflateRect(&both, 1, 1);
  if (!saveScreen(both, arguments[1])) return fail("the picture was not written");
  PostMessageW(window.handle(), WM_CLOSE, 0, 0);
  window.exitCodeWithin(5s);
  return 0;
}
