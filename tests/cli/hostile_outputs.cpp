// What the program writes for a table of hostile fields, for
// check_hostile_outputs.py to read back with Python's own CSV and JSON readers.
//
//   hostile_outputs fields cli|export   the songs' exact texts, one song a line:
//                                       title, singer and address as UTF-8 in
//                                       hex, separated by tabs
//   hostile_outputs export m3u8|csv|tsv the window's export of every song on
//                                       standard output; "songs: N" on standard
//                                       error
//   hostile_outputs cli ARGUMENT...     the command-line program against a
//                                       loopback server that answers every
//                                       account with the songs; "requests: N"
//                                       last on standard error
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_program.h"
#include "cli/command_line.h"
#include "common/gbk.h"
#include "export/list_export.h"
#include "playlist/http_get.h"
#include "presenter/status_texts.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"

namespace {

using namespace std::string_literals;

// Each goes into every column of a song of its own, the others plain.
const std::vector<std::string> kHostileFields = {
    "\x1B]0;PWNED\x07\x1B[2J",  // sets the terminal's title, clears the screen
    "a\tb",
    "a\rb",
    "a\nb",  // the service's answer cannot carry it: the export's rows only
    "a\vb",
    "a\fb",
    "a\x1C\x1D\x1E"
    "b",
    "a\x7F"
    "b",
    // GBK has no C1 character, so these arrive as '?' and stay so.
    "a\u0085b\u009B"
    "2J",
    "=HYPERLINK(\"http://evil/\",\"x\")",
    "+1",
    "-1",
    "@SUM(A1)",
    "\t=1",
    "\r=1",
    "#EXTINF:-1,forged",
    "#EXT-X-KEY:METHOD=NONE",
    " #EXTM3U",
    "",
    "  ",
    "say \"hi\"",
    "a,b",
    "晴天",
};

// The songs in GBK, as the service sends them.
std::vector<Song> hostileSongs(bool fetchable) {
  std::vector<Song> songs;
  int number = 0;
  for (const std::string& field : kHostileFields) {
    if (fetchable && field.find('\n') != std::string::npos) continue;
    const Text gbk = utf8ToGbk(field);
    const Text address = "http://m/" + std::to_string(++number) + ".mp3";
    songs.push_back({"Singer", gbk, address});
    songs.push_back({gbk, "Title", address});
    songs.push_back({"Singer", "Title", gbk});
  }
  return songs;
}

std::string hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "0123456789abcdef"[byte >> 4];
    out += "0123456789abcdef"[byte & 0xF];
  }
  return out;
}

int printFields(bool fetchable) {
  for (const Song& song : hostileSongs(fetchable)) {
    std::cout << hex(gbkToUtf8(song.title).str()) << '\t' << hex(gbkToUtf8(song.singer).str()) << '\t'
              << hex(gbkToUtf8(song.address).str()) << '\n';
  }
  return 0;
}

int printExport(std::string_view name) {
  const ExportFormat format = name == "m3u8"  ? ExportFormat::kM3u8
                              : name == "csv" ? ExportFormat::kCsv
                                              : ExportFormat::kTsv;
  std::vector<SongRow> rows;
  for (Song& song : hostileSongs(false)) rows.push_back(songRow(std::move(song)));
  const ExportedList list = exportList(rows, format);
  std::cout << list.text << std::flush;
  std::cerr << "songs: " << list.songs << '\n';
  return 0;
}

int runProgram(const std::vector<std::string>& arguments) {
  std::vector<std::string> songs;
  for (const Song& song : hostileSongs(true)) {
    songs.push_back(songXml(song.singer, song.title, song.address));
  }
  LoopbackServer server({httpAnswer(200, playlistXml(songs))});
  FetchSettings settings;
  settings.urlPrefix = server.url("/playlist?uin=");
  RegexObject regex;
  const int status = runCli(arguments, regex, settings, std::cout, std::cerr);
  std::cerr << "requests: " << server.requests().size() << '\n';
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  initHttpClient();
  prepareStandardOutput();
  const std::vector<std::string> arguments = programArguments(argc, argv);
  if (arguments.size() == 2 && arguments[0] == "fields") return printFields(arguments[1] == "cli");
  if (arguments.size() == 2 && arguments[0] == "export") return printExport(arguments[1]);
  if (!arguments.empty() && arguments[0] == "cli") {
    return runProgram(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  }
  std::cerr << "usage: hostile_outputs fields cli|export | export FORMAT | cli ARGUMENT...\n";
  return 2;
}
