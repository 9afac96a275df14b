// Shows the real windows with a download part-way and saves a picture of
// them, for the README (docs/download.png): the main window's list filled by
// a fetch, the download window over it with some songs saved, one coming in
// and the rest waiting. Loopback servers stand in for the service and the
// music hosts. Needs an X display; scripts/download-screenshot.sh gives it
// one of its own.
//   download_screenshot OUTPUT.png
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/download_window.h"
#include "app/song_list_view.h"
#include "common/gbk.h"
#include "gui_test_support.h"
#include "playlist/http_get.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"

namespace {

struct Listed {
  const char* title;
  const char* singer;
  std::size_t tenthsOfMb;  // its size
};

// The first three are saved quickly, the fourth takes long enough to be
// caught part-way; the rest wait.
constexpr Listed kSongs[] = {
    {"晴天", "周杰伦", 14},     {"红豆", "王菲", 12},     {"十年", "陈奕迅", 13},
    {"光年之外", "邓紫棋", 52}, {"江南", "林俊杰", 41},   {"吻别", "张学友", 38},
    {"遇见", "孙燕姿", 39},     {"倔强", "五月天", 44},   {"山丘", "李宗盛", 61},
    {"日不落", "蔡依林", 36},   {"平凡之路", "朴树", 48},
};
// Each song comes at this rate, as from a music host.
constexpr std::uint64_t kRate = 2 << 20;
// When the picture is taken, after the download starts.
constexpr int kPictureAfterMs = 4000;
constexpr int kPlacedAfterMs = 500;
// Where the download window sits from the main window's corner.
const QPoint kDownloadWindowOffset(220, 170);
// Around each window in the picture.
constexpr int kMargin = 12;

std::string mp3(std::size_t size) {
  std::string bytes = "ID3\x04";
  bytes.resize(size, 'm');
  return bytes;
}

std::map<std::string, SongRoute> songRoutes() {
  std::map<std::string, SongRoute> routes;
  int n = 1000;
  for (const Listed& song : kSongs) {
    SongRoute route;
    route.body = mp3(song.tenthsOfMb * (1 << 20) / 10);
    routes["/song/" + std::to_string(n++) + ".mp3"] = std::move(route);
  }
  return routes;
}

std::string playlist(const SongServer& songs) {
  std::vector<std::string> entries;
  int n = 1000;
  for (const Listed& song : kSongs) {
    entries.push_back(songXml(utf8ToGbk(std::string_view(song.singer)),
                              utf8ToGbk(std::string_view(song.title)),
                              songs.url("/song/" + std::to_string(n++) + ".mp3")));
  }
  return playlistXml(entries);
}

// The two windows as the X server shows them, frames included, on a plain
// background: the main window first, the download window over it.
QImage picture(const QList<QWidget*>& windows) {
  QRect around;
  for (const QWidget* window : windows) around |= window->frameGeometry();
  around.adjust(-kMargin, -kMargin, kMargin, kMargin);
  QImage image(around.size(), QImage::Format_RGB32);
  image.fill(QColor(0xd8, 0xdc, 0xe0));
  QPainter painter(&image);
  QScreen* screen = QGuiApplication::primaryScreen();
  for (const QWidget* window : windows) {
    const QRect frame = window->frameGeometry();
    painter.drawPixmap(frame.topLeft() - around.topLeft(),
                       screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()));
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: download_screenshot OUTPUT.png\n", stderr);
    return 2;
  }
  initHttpClient();
  QApplication app(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);

  SongServer songs(songRoutes(), kRate);
  LoopbackServer service({httpAnswer(200, playlist(songs))});
  ScratchFolder folder("lirvane_download_screenshot_");
  PresenterSettings settings;
  settings.fetch.urlPrefix = service.url("/fcg-bin/cgi_playlist_xml.fcg?uin=");
  settings.download.download.jobs = 1;  // one song coming in, the rest waiting
  gui_test::WiredWindow window(settings, true);
  window.show();
  window.setNumberBoxText(utf8ToGbk(std::string_view("513602947")));
  window.presenter.onFetchClicked();

  int result = 1;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.presenter.fetching()) return;
    poll.stop();
    window.songList()->selectRow(2);
    std::vector<DownloadSong> listed;
    for (int row = 0; row < window.rowCount(); ++row) {
      listed.push_back(
          {gbkToUtf8(window.cellText(row, 0)).str(), gbkToUtf8(window.cellText(row, 1)).str()});
    }
    // The main window has centred itself by now: both go where the picture
    // shows most of each.
    window.move(20, 20);
    window.presenter.downloads()->start(std::move(listed), folder.path());
    // Once the window manager has placed the download window.
    QTimer::singleShot(kPlacedAfterMs, [&window] {
      window.downloadWindow()->move(window.frameGeometry().topLeft() + kDownloadWindowOffset);
    });
    QTimer::singleShot(kPictureAfterMs, [&] {
      const QImage image = picture({&window, window.downloadWindow()});
      result = image.save(output) ? 0 : 1;
      window.close();
    });
  });
  poll.start();
  QApplication::exec();
  return result;
}
