/*
 * Runs the command-line program on argument lists against a loopback server that replays scripted
 * HTTP answers, one per request, then checks standard output, standard error, exit status and
 * which accounts were requested. Most tests use runProgram and read captured text. A few call
 * runCli with their own stream buffers: one that refuses every write, and one that records each
 * flushed piece. The CliOutputFile fixture gives the --output tests a fresh folder, where they
 * check that the target is replaced whole, that no temporary file remains, and that a run with no
 * fetched account leaves an existing file as it was.
 */
#include "cli/cli_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "cli_run.h"
#include "common/gbk.h"
#include "support/loopback_server.h"
#include "support/playlist_document.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace cli_test;

CliRun run(const std::vector<std::string>& arguments, const FetchSettings& settings) {
  return runProgram(arguments, settings);
}

// A standard output that takes nothing: a closed one, a pipe whose reader
// has gone, a full disk.
class DeadOutput : public std::streambuf {
 protected:
  // overflow returns eof and xsputn accepts 0 bytes, so the first write puts the ostream into a
  // failed state, which the program must notice.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

std::string requestedAccount(const std::string& request) {
  // The request line runs up to the first CRLF. The account is whatever lies between kTarget and "
  // HTTP/".
  const std::string line = request.substr(0, request.find("\r\n"));
  const std::size_t at = line.find(kTarget);
  const std::size_t end = line.rfind(" HTTP/");
  // When either marker is missing, the raw line comes back prefixed with "?", so a mismatch shows
  // in the failure message.
  if (at == std::string::npos || end == std::string::npos) return "?" + line;
  return line.substr(at + kTarget.size(), end - at - kTarget.size());
}

// Two songs: a title with a comma, quotes and Chinese; a tab in the other
// title and a carriage return in its singer, which only JSON keeps.
std::string twoSongPage() {
  // songXml takes singer, title, then address. Only the first song is converted to GBK; the second
  // is plain ASCII with a tab and a carriage return.
  return playlistXml({
      songXml(utf8ToGbk("周杰伦"), utf8ToGbk("晴天, \"Sunny\""), "http://m/1.mp3"),
      songXml("CR\rhere", "Tab\there", "http://m/2.mp3?a=1&b=2"),
  });
}

TEST(Cli, EachFormatOfATwoSongPage) {
  struct Case {
    const char* format;
    std::string out;
  };
  const Case cases[] = {
      {"tsv",
       "42\t晴天, \"Sunny\"\t周杰伦\thttp://m/1.mp3\n"
       "42\tTab here\tCR here\thttp://m/2.mp3?a=1&b=2\n"},
      {"csv",
       "account,title,singer,address\r\n"
       "42,\"晴天, \"\"Sunny\"\"\",周杰伦,http://m/1.mp3\r\n"
       "42,Tab here,CR here,http://m/2.mp3?a=1&b=2\r\n"},
      {"json",
       R"({"accounts":[)"
       "\n"
       R"({"account":"42","outcome":"done","songs":[)"
       R"({"title":"晴天, \"Sunny\"","singer":"周杰伦","address":"http://m/1.mp3"},)"
       R"({"title":"Tab\u0009here","singer":"CR\u000dhere","address":"http://m/2.mp3?a=1&b=2"}],)"
       R"("count":2})"
       "\n]}\n"},
      {"m3u8",
       "#EXTM3U\n"
       "#EXTINF:-1,晴天, \"Sunny\"-周杰伦\nhttp://m/1.mp3\n"
       "#EXTINF:-1,Tab here-CR here\nhttp://m/2.mp3?a=1&b=2\n"},
  };
  for (const Case& c : cases) {
    LoopbackServer server({httpAnswer(200, twoSongPage())});
    const CliRun result = run({"42", "--format", c.format}, settingsFor(server));
    EXPECT_EQ(result.status, kExitAllFetched) << "format: " << c.format;
    EXPECT_EQ(result.out, c.out) << "format: " << c.format;
    // The progress lines go to standard error whatever the format, leaving standard output to the
    // list alone.
    EXPECT_EQ(result.err, "QQ:42获取中..\nQQ:42获取完成!!空间音乐总数:2\n")
        << "format: " << c.format;
  }
}

TEST(Cli, AccountsInOrderEachWithItsOutcome) {
  // Answers are used in request order: account 42 gets the page, 7 gets a 404, and 9 gets an empty
  // body.
  LoopbackServer server({
      httpAnswer(200, playlistXml({songXml("S", "T", "http://m/1.mp3")})),
      httpAnswer(404, "gone"),
      httpAnswer(200, ""),
  });

  const CliRun result = run({"42", "7", "--format=json", "9"}, settingsFor(server));

  EXPECT_EQ(result.status, kExitFailed);
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requestedAccount(requests[0]), "42");
  EXPECT_EQ(requestedAccount(requests[1]), "7");
  EXPECT_EQ(requestedAccount(requests[2]), "9");
  // A failed account still gets an entry, with a reason and no count. An empty page is "empty"
  // with count 0, not a failure.
  EXPECT_EQ(result.out,
            "{\"accounts\":[\n"
            R"({"account":"42","outcome":"done","songs":[)"
            R"({"title":"T","singer":"S","address":"http://m/1.mp3"}],"count":1},)"
            "\n"
            R"({"account":"7","outcome":"failed","reason":"HTTP 404","songs":[]},)"
            "\n"
            R"({"account":"9","outcome":"empty","songs":[],"count":0})"
            "\n]}\n");
  EXPECT_EQ(result.err,
            "QQ:42获取中..\nQQ:42获取完成!!空间音乐总数:1\n"
            "QQ:7获取中..\nQQ:7获取失败!!HTTP 404\n"
            "QQ:9获取中..\nQQ:9获取完成!!空间音乐总数:0\n");
}

TEST(Cli, ExitStatus) {
  const ScriptedAnswer page = httpAnswer(200, playlistXml({songXml("S", "T", "http://m/1.mp3")}));
  const ScriptedAnswer empty = httpAnswer(200, "");
  const ScriptedAnswer missing = httpAnswer(404, "");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<ScriptedAnswer> script;
    int status;
    std::vector<std::string> requested;  // accounts, in order
  };
  const Case cases[] = {
      {"songs and an empty page", {"1", "2"}, {page, empty}, kExitAllFetched, {"1", "2"}},
      {"one failure among successes",
       {"1", "2", "3"},
       {page, missing, page},
       kExitFailed,
       {"1", "2", "3"}},
      {"only a failure", {"1"}, {missing}, kExitFailed, {"1"}},
      {"an account after --", {"--", "-5", "--help"}, {empty}, kExitAllFetched, {"-5", "--help"}},
      {"no account", {}, {page}, kExitBadUsage, {}},
      {"options only", {"--format", "csv"}, {page}, kExitBadUsage, {}},
      {"unknown option", {"1", "--verbose"}, {page}, kExitBadUsage, {}},
      {"unknown format", {"1", "--format", "xml"}, {page}, kExitBadUsage, {}},
      {"format without its value", {"1", "--format"}, {page}, kExitBadUsage, {}},
      {"empty output name", {"1", "--output="}, {page}, kExitBadUsage, {}},
      {"empty account", {"1", ""}, {page}, kExitBadUsage, {}},
      {"account of spaces", {"  ", "1"}, {page}, kExitBadUsage, {}},
      {"account of full-width spaces", {"1", "\u3000 \u3000"}, {page}, kExitBadUsage, {}},
      {"blank account after --", {"--", "\u3000"}, {page}, kExitBadUsage, {}},
      {"account with blanks around it", {" 1\u3000"}, {page}, kExitAllFetched, {"1"}},
  };
  for (const Case& c : cases) {
    LoopbackServer server(c.script);
    const CliRun result = run(c.arguments, settingsFor(server));
    EXPECT_EQ(result.status, c.status) << "case: " << c.name << "\n" << result.err;
    std::vector<std::string> requested;
    for (const std::string& request : server.requests())
      requested.push_back(requestedAccount(request));
    EXPECT_EQ(requested, c.requested) << "case: " << c.name;
    // A usage error writes nothing to standard output, and its message is followed by the usage
    // text.
    if (c.status == kExitBadUsage) {
      EXPECT_EQ(result.out, "") << "case: " << c.name;
      EXPECT_TRUE(result.err.starts_with("mernalt-lirvane-cli: ")) << "case: " << c.name;
      EXPECT_NE(result.err.find("\nusage: mernalt-lirvane-cli ACCOUNT..."), std::string::npos)
          << "case: " << c.name;
    }
  }
}

TEST(Cli, HelpAndVersionFetchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string outStart;
  };
  // --help wins even with an account and an unknown option beside it. Neither help nor version
  // fetches anything or writes to standard error.
  const Case cases[] = {
      {{"--help"}, "usage: mernalt-lirvane-cli ACCOUNT..."},
      {{"1", "--help", "--bad"}, "usage: mernalt-lirvane-cli ACCOUNT..."},
      {{"--version"}, "mernalt-lirvane-cli " LIRVANE_VERSION "\n"},
  };
  for (const Case& c : cases) {
    LoopbackServer server({httpAnswer(200, "")});
    const CliRun result = run(c.arguments, settingsFor(server));
    EXPECT_EQ(result.status, kExitAllFetched) << c.arguments[0];
    EXPECT_TRUE(result.out.starts_with(c.outStart)) << c.arguments[0] << ": " << result.out;
    EXPECT_EQ(result.err, "") << c.arguments[0];
    EXPECT_TRUE(server.requests().empty()) << c.arguments[0];
  }
}

// A fresh folder under the system's temporary one for each test.
class CliOutputFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.created()) << utf8FromPath(folder_); }
  ScratchFolder scratch_{"lirvane_cli_test_"};
  const fs::path& folder_ = scratch_.path();
};

TEST_F(CliOutputFile, ReplacesTheFileWithTheWholeDocument) {
  const fs::path file = folder_ / u8"歌单.csv";
  // The old file is 1000 bytes, longer than the new document, so leftover bytes would show if it
  // were overwritten in place rather than replaced.
  writeAll(file, std::string(1000, 'x'));
  LoopbackServer server({httpAnswer(200, twoSongPage())});

  const CliRun result =
      run({"42", "--format", "csv", "--output", utf8FromPath(file)}, settingsFor(server));

  EXPECT_EQ(result.status, kExitAllFetched) << result.err;
  EXPECT_EQ(result.out, "");
  // The file, unlike standard output, starts with the byte order mark.
  EXPECT_EQ(readAll(file),
            "\xEF\xBB\xBF"
            "account,title,singer,address\r\n"
            "42,\"晴天, \"\"Sunny\"\"\",周杰伦,http://m/1.mp3\r\n"
            "42,Tab here,CR here,http://m/2.mp3?a=1&b=2\r\n");
  // Only the target is left in the folder; a count of 2 would mean the temporary file the program
  // writes into was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
}

TEST_F(CliOutputFile, AFolderThatIsNotThereFailsAfterTheFetches) {
  const fs::path file = folder_ / "missing" / "songs.json";
  LoopbackServer server({httpAnswer(200, twoSongPage())});

  const CliRun result =
      run({"42", "--format=json", "--output=" + utf8FromPath(file)}, settingsFor(server));

  EXPECT_EQ(result.status, kExitFailed);
  // The fetch comes first and the write fails afterwards, so the account is requested once even
  // though the file cannot be written.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(
      result.err.starts_with("QQ:42获取中..\nQQ:42获取完成!!空间音乐总数:2\n"
                             "mernalt-lirvane-cli: cannot write " +
                             utf8FromPath(file) + ": "))
      << result.err;
  // Unlike --download, --output does not create missing folders.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST(Cli, ADeadStandardOutputEndsTheRunAtOnce) {
  const ScriptedAnswer page = httpAnswer(200, playlistXml({songXml("S", "T", "http://m/1.mp3")}));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::size_t requests;
  };
  // requests shows how far each run got before the dead output stopped it: one fetch for account
  // output, none for help and version.
  const Case cases[] = {
      {"songs of the first account", {"1", "2", "3"}, 1},
      {"start of a JSON document", {"1", "2", "--format=json"}, 1},
      {"help", {"--help"}, 0},
      {"version", {"--version"}, 0},
  };
  for (const Case& c : cases) {
    LoopbackServer server({page});
    DeadOutput dead;
    std::ostream out(&dead);
    std::ostringstream err;
    RegexObject regex;

    const int status = runCli(c.arguments, regex, settingsFor(server), out, err);

    EXPECT_EQ(status, kExitFailed) << "case: " << c.name;
    EXPECT_EQ(server.requests().size(), c.requests) << "case: " << c.name;
    const std::string message = "mernalt-lirvane-cli: cannot write to standard output\n";
    EXPECT_TRUE(err.str().ends_with(message)) << "case: " << c.name << "\n" << err.str();
    // The message's first occurrence is at the tail, so it is printed exactly once.
    EXPECT_EQ(err.str().find(message), err.str().size() - message.size())
        << "case: " << c.name << ", said more than once";
  }
}

// Standard output that keeps each flushed piece apart.
class PieceOutput : public std::stringbuf {
 public:
  std::vector<std::string> pieces;

 protected:
  // str() holds everything written since the last flush. sync moves it into pieces and empties the
  // buffer, so each piece is one flush.
  int sync() override {
    if (!str().empty()) pieces.push_back(str());
    str("");
    return 0;
  }
};

// A long playlist leaves a batch of songs at a time, as the fetch reads
// them, never as one document built first; joined, the pieces are exactly
// the document.
TEST(Cli, SongsLeaveABatchAtATime) {
  constexpr int kSongs = 600;  // three batches
  std::vector<std::string> songs;
  std::string tsv;
  std::string json = "{\"accounts\":[\n{\"account\":\"42\",\"outcome\":\"done\",\"songs\":[";
  for (int i = 0; i < kSongs; ++i) {
    const std::string n = std::to_string(i);
    songs.push_back(songXml("s" + n, "t" + n, "http://m/" + n));
    tsv += "42\tt" + n + "\ts" + n + "\thttp://m/" + n + "\n";
    json += (i > 0 ? "," : "") + std::string("{\"title\":\"t") + n + "\",\"singer\":\"s" + n +
            "\",\"address\":\"http://m/" + n + "\"}";
  }
  json += "],\"count\":" + std::to_string(kSongs) + "}\n]}\n";
  struct Case {
    const char* format;
    std::string document;
  };
  const Case cases[] = {{"tsv", tsv}, {"json", json}};
  for (const Case& c : cases) {
    LoopbackServer server({httpAnswer(200, playlistXml(songs))});
    FetchSettings settings = settingsFor(server);
    // The body limit is 1 << 20, or 1 MiB, for the 600-song page.
    settings.http.maxBodyBytes = 1 << 20;
    PieceOutput pieces;
    std::ostream out(&pieces);
    std::ostringstream err;
    RegexObject regex;

    EXPECT_EQ(runCli({"42", "--format", c.format}, regex, settings, out, err), kExitAllFetched)
        << "format: " << c.format << "\n"
        << err.str();

    std::string joined;
    std::size_t largest = 0;
    for (const std::string& piece : pieces.pieces) {
      joined += piece;
      largest = std::max(largest, piece.size());
    }
    EXPECT_EQ(joined, c.document) << "format: " << c.format;
    // (kSongs + kSongBatchSize - 1) / kSongBatchSize rounds the batch count up, so there must be
    // at least one flush per batch.
    EXPECT_GE(pieces.pieces.size(), (kSongs + kSongBatchSize - 1) / kSongBatchSize)
        << "format: " << c.format;
    // No piece reaches half the document, which rules out printing the list as one document built
    // first.
    EXPECT_LT(largest, c.document.size() / 2) << "format: " << c.format;
  }
}

// The account comes from a script and the path from the user: neither may
// act on the terminal through the lines on standard error.
TEST(Cli, StandardErrorCarriesNoControlCharacters) {
  // One account carries ESC, BEL, CR and DEL. The same string serves as an unknown option name,
  // and an ESC sequence sits in an --output path whose folder does not exist.
  const std::string hostile = "1\x1B]0;PWNED\x07\x1B[2J\r\x7F";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"progress and closing status", {hostile}},
      {"unknown option", {"1", "--" + hostile}},
      {"file that cannot be written",
       {"1", "--output", (fs::temp_directory_path() / "missing-folder\x1B[2J" / "x.csv").string()}},
  };
  for (const Case& c : cases) {
    LoopbackServer server({httpAnswer(200, playlistXml({songXml("S", "T", "http://m/1.mp3")}))});
    const CliRun result = run(c.arguments, settingsFor(server));
    // Each case must print something, so the byte scan below has text to check.
    EXPECT_FALSE(result.err.empty()) << "case: " << c.name;
    for (const char byte : result.err) {
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(byte == '\n' || (code >= 0x20 && code != 0x7F))
          << "case: " << c.name << ", byte " << int{code} << " in:\n"
          << result.err;
    }
  }
}

TEST_F(CliOutputFile, EveryFetchFailedLeavesTheFileAsItWas) {
  struct Case {
    const char* format;
    std::optional<std::string> before;
  };
  // nullopt means no file existed before the run; "" means an existing empty file, which must
  // stay.
  const Case cases[] = {
      {"m3u8", "#EXTM3U\n#EXTINF:-1,yesterday\nhttp://m/1.mp3\n"},
      {"json", "{}"},
      {"csv", std::nullopt},
      {"tsv", ""},
  };
  for (const Case& c : cases) {
    const fs::path file = folder_ / (std::string("list.") + c.format);
    if (c.before) writeAll(file, *c.before);
    // Both accounts get a 404, so no account is fetched and the file must not be touched.
    LoopbackServer server({httpAnswer(404, "")});

    const CliRun result =
        run({"1", "2", "--format", c.format, "--output", utf8FromPath(file)}, settingsFor(server));

    EXPECT_EQ(result.status, kExitFailed) << "format: " << c.format;
    EXPECT_EQ(server.requests().size(), 2u) << "format: " << c.format;
    EXPECT_EQ(fs::exists(file), c.before.has_value()) << "format: " << c.format;
    EXPECT_EQ(readAll(file), c.before.value_or("")) << "format: " << c.format;
    EXPECT_TRUE(result.err.ends_with("mernalt-lirvane-cli: no account was fetched, " +
                                     utf8FromPath(file) + " is left as it was\n"))
        << "format: " << c.format << "\n"
        << result.err;
  }
  // Only the three files written beforehand remain: list.csv was never created, and no temporary
  // file is left.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    names.push_back(utf8FromPath(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"list.json", "list.m3u8", "list.tsv"}));
}

// One failure among fetched accounts still writes the file, with the failed
// account's entry where it belongs.
TEST_F(CliOutputFile, AFailureBeforeTheFirstSongsKeepsItsPlace) {
  const fs::path file = folder_ / "list.json";
  // Account 7 fails and 9 is empty. Because one account was fetched, the file is written, with 7's
  // failed entry first in argument order.
  LoopbackServer server({httpAnswer(404, ""), httpAnswer(200, "")});

  const CliRun result =
      run({"7", "9", "--format=json", "--output", utf8FromPath(file)}, settingsFor(server));

  EXPECT_EQ(result.status, kExitFailed);
  EXPECT_EQ(readAll(file),
            "{\"accounts\":[\n"
            R"({"account":"7","outcome":"failed","reason":"HTTP 404","songs":[]},)"
            "\n"
            R"({"account":"9","outcome":"empty","songs":[],"count":0})"
            "\n]}\n");
}

// Each account's songs are in the temporary file before the next account is
// asked for, so that the program does not hold them all until the end.
TEST_F(CliOutputFile, EachAccountIsWrittenBeforeTheNextIsFetched) {
  const fs::path file = folder_ / "list.tsv";
  auto server = std::make_unique<LoopbackServer>(std::vector<ScriptedAnswer>{
      httpAnswer(200, playlistXml({songXml("S", "T", "http://m/1.mp3")})),
      // Cut short when the server stops: a failure, not an empty page.
      {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", ScriptedAnswer::Then::kHang},
  });
  FetchSettings settings = settingsFor(*server);
  // kLongestHang sets the stall limit, so the second fetch stays waiting on the server while this
  // thread reads the folder.
  settings.http.stallTimeout = std::chrono::seconds(kLongestHang);
  CliRun result;
  std::thread cli([&] { result = run({"1", "2", "--output", utf8FromPath(file)}, settings); });

  // Once the second request has arrived, account 1 must already be in the temporary file. Every
  // file except the target is read to check this.
  const bool secondAsked = server->waitForRequests(2, 30s);
  std::vector<std::string> temporary;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    if (entry.path().filename() != file.filename()) temporary.push_back(readAll(entry.path()));
  }
  server.reset();  // ends the hanging answer: the second fetch fails
  cli.join();

  ASSERT_TRUE(secondAsked);
  EXPECT_EQ(temporary, std::vector<std::string>{"1\tT\tS\thttp://m/1.mp3\n"});
  EXPECT_EQ(result.status, kExitFailed) << result.err;
  // Even though account 2 failed, the file receives account 1's songs, because one account was
  // fetched.
  EXPECT_EQ(readAll(file), "1\tT\tS\thttp://m/1.mp3\n");
}

}  // namespace
