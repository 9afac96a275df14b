/*
 * Checks which songs the playlist pattern pulls out of playlist documents. Each case's document
 * goes through songsIn, and the singer, title and address triples are compared with the expected
 * songs; on a failure both lists are printed in UTF-8. A second table builds GBK byte runs whose
 * trail byte equals an ASCII character the pattern looks for. For those it checks the songs found
 * and also whether the compiled pattern's byte search gives up with kFallBack.
 */
#include "playlist/playlist_pattern.h"

#include <gtest/gtest.h>


#include "common/gbk.h"
#include "extracted_songs.h"
#include "regex/compiled_pattern.h"
#include "regex/regex_object.h"
#include "regex/search_roads.h"
#include "support/playlist_document.h"

namespace {


// Prints one bracketed line per song with each field turned from GBK into UTF-8, so Chinese text
// reads plainly in a failure message; an empty list prints as an empty string.
std::string describe(const std::vector<Song>& songs) {
  std::string out;
  for (const Song& s : songs) {
    out += "[" + gbkToUtf8(s.singer).str() + " | " + gbkToUtf8(s.title).str() + " | " + gbkToUtf8(s.address).str() + "]\n";
  }
  return out;
}

// What the fetch does with a body: cut at the first zero byte, run the pattern
// with every option left out, take groups 1, 2 and 3.
std::vector<Song> songsIn(const std::string& body) {
  RegexObject regex;
  // The pattern gets no options, and the body's raw bytes are handed over as Text unchanged,
  // matching what the fetch does.
  regex.create(Text(kPlaylistPattern), bytesToText(Bytes(body.begin(), body.end())));
  // Groups 1, 2 and 3 of each match become singer, title and address, in the order the matches are
  // found.
  return extractedSongs(regex);
}

TEST(PlaylistPattern, Documents) {
  // These are GBK bytes, not UTF-8, so the last case checks that two-byte characters pass through
  // all three groups intact.
  const Text jay = utf8ToGbk("周杰伦");
  const Text sunny = utf8ToGbk("晴天");
  // Each songXml input is paired with the Song it should yield. The hand-written documents below
  // put one blank before each "]]>", and the expected fields leave that blank out.
  const std::string a = songXml("A", "Song A", "http://m/a.mp3");
  const std::string b = songXml("B", "Song B", "http://m/b.mp3");
  const std::string c = songXml("C", "Song C", "http://m/c.mp3");
  const Song songA{"A", "Song A", "http://m/a.mp3"};
  const Song songB{"B", "Song B", "http://m/b.mp3"};
  const Song songC{"C", "Song C", "http://m/c.mp3"};
  struct Case {
    const char* name;
    std::string document;
    std::vector<Song> expected;
  };
  // Rules these cases pin down: each element starts its own line with no indent, after a bare line
  // feed, so CRLF matches nothing. Content must end in one white-space character, a space or line
  // feed, which the group drops; a second one stays. Element names and CDATA match without regard
  // to case. An earlier CDATA on the singer's line makes the singer group start at the first
  // "CDATA[". A zero byte ends the document.
  const Case cases[] = {
      {"three songs in document order", playlistXml({a, b, c}), {songA, songB, songC}},
      {"no songs", playlistXml({}), {}},
      {"CRLF between the elements",
       "<xsinger_name><![CDATA[A ]]></xsinger_name>\r\n<xsong_name><![CDATA[Song A ]]></xsong_name>\r\n"
       "<xsong_url><![CDATA[http://m/a.mp3 ]]></xsong_url>\r\n",
       {}},
      {"indented xsong_name line skips that song",
       playlistXml({a,
                    "<xsinger_name><![CDATA[B ]]></xsinger_name>\n <xsong_name><![CDATA[Song B ]]></xsong_name>\n"
                    "<xsong_url><![CDATA[http://m/b.mp3 ]]></xsong_url>\n",
                    c}),
       {songA, songC}},
      {"title without trailing white space skips that song",
       playlistXml({a,
                    "<xsinger_name><![CDATA[B ]]></xsinger_name>\n<xsong_name><![CDATA[Song B]]></xsong_name>\n"
                    "<xsong_url><![CDATA[http://m/b.mp3 ]]></xsong_url>\n",
                    c}),
       {songA, songC}},
      {"title with a line feed inside skips that song",
       playlistXml({a, songXml("B", "Song\nB", "http://m/b.mp3"), c}), {songA, songC}},
      {"upper-case element names",
       "<XSINGER_NAME><![cdata[A ]]></XSINGER_NAME>\n<XSONG_NAME><![CDATA[Song A ]]></XSONG_NAME>\n"
       "<XSONG_URL><![CDATA[http://m/a.mp3 ]]></XSONG_URL>\n",
       {songA}},
      {"content ending in two spaces keeps one", playlistXml({songXml("A ", "Song A ", "http://m/a.mp3 ")}),
       {{"A ", "Song A ", "http://m/a.mp3 "}}},
      {"content of one space gives an empty group", playlistXml({songXml("", "", "")}), {{"", "", ""}}},
      {"contents ending in a line break",
       "<xsinger_name><![CDATA[A\n]]></xsinger_name>\n<xsong_name><![CDATA[Song A\n]]></xsong_name>\n"
       "<xsong_url><![CDATA[http://m/a.mp3\n]]></xsong_url>\n",
       {songA}},
      {"earlier CDATA section on the singer's line",
       "<xsinger_id><![CDATA[7 ]]></xsinger_id><xsinger_name><![CDATA[A ]]></xsinger_name>\n"
       "<xsong_name><![CDATA[Song A ]]></xsong_name>\n<xsong_url><![CDATA[http://m/a.mp3 ]]></xsong_url>\n",
       {{"7 ]]></xsinger_id><xsinger_name><![CDATA[A", "Song A", "http://m/a.mp3"}}},
      {"zero byte in the middle hides what follows", playlistXml({a, std::string(1, '\0'), b}), {songA}},
      {"GBK Chinese texts intact", playlistXml({songXml(jay, sunny, "http://m/" + sunny + ".mp3")}),
       {{jay, sunny, "http://m/" + sunny + ".mp3"}}},
  };
  // EXPECT_EQ rather than ASSERT lets every case run and report, each failure naming its case.
  for (const Case& test : cases) {
    const std::vector<Song> found = songsIn(test.document);
    EXPECT_EQ(found, test.expected) << "case: " << test.name << "\nfound:\n"
                                 << describe(found) << "expected:\n"
                                 << describe(test.expected);
  }
}

// The page is searched as GBK bytes, and a byte search reads a trail byte as
// the ASCII character it equals. Where that would change what is found, the
// search must fall back to the characters and find exactly what it finds
// there; elsewhere the byte search stands, with the same songs.
TEST(PlaylistPattern, ByteBoundaryTraps) {
  // Song B follows every trap, so each case also shows that the search still finds a normal song
  // afterwards.
  const std::string songB = songXml("B", "Song B", "http://m/b.mp3");
  const Song b{"B", "Song B", "http://m/b.mp3"};
  const std::string titleAndAddress =
      "<xsong_name><![CDATA[Song A ]]></xsong_name>\n<xsong_url><![CDATA[http://m/a.mp3 "
      "]]></xsong_url>\n";
  // A song whose singer line is `singerLine`, title "Song A", address http://m/a.mp3.
  const auto songA = [&](const std::string& singerLine) {
    // The singer line needs its own line feed before the title line, as the pattern wants each
    // element at a line start.
    return singerLine + "\n" + titleAndAddress;
  };
  const auto a = [](const Text& singer) { return Song{singer, "Song A", "http://m/a.mp3"}; };
  struct Case {
    const char* name;
    std::string document;
    // The expected songs are the same whichever road the search takes; only fallsBack tells the
    // roads apart.
    std::vector<Song> expected;  // what the search over characters finds
    bool fallsBack;
  };
  // Going by the case names, the high bytes here act as GBK lead bytes. Two lead bytes pair into
  // one character and leave the "[" free, while a third takes the "[" as its trail. Only traps
  // that would change what is found must fall back; the rest keep the byte search.
  const Case cases[] = {
      {"trail byte [ before CDATA[ starts no song",
       playlistXml({songA("<xsinger_name><![CDATA\x81[CDATA[A ]]></xsinger_name>"), songB}),
       {b},
       true},
      {"trail byte [ before CDATA[, the real CDATA[ later on the line",
       playlistXml({songA("<xsinger_id>\x81[CDATA[7 ]]></xsinger_id><xsinger_name><![CDATA[A "
                          "]]></xsinger_name>"),
                    songB}),
       {a("A"), b},
       true},
      {"trail byte [ before cdata[, which matches without case",
       playlistXml({songA("<xsinger_name>\xB0[cdata[A ]]></xsinger_name>"), songB}),
       {b},
       true},
      {"two lead bytes pair up: the [ after them starts the song",
       playlistXml({songA("<xsinger_name>\x81\x81[CDATA[A ]]></xsinger_name>"), songB}),
       {a("A"), b},
       false},
      {"three lead bytes: the last takes the [ as its trail",
       playlistXml({songA("<xsinger_name>\x81\x81\x81[CDATA[A ]]></xsinger_name>"), songB}),
       {b},
       true},
      {"trail byte ] before ]> ends no content",
       playlistXml({songA("<xsinger_name><![CDATA[A \x81]]></xsinger_name>"), songB}),
       {b},
       false},
      {"trail byte ] kept in the singer before the blank",
       playlistXml({songA("<xsinger_name><![CDATA[A\x81] ]]></xsinger_name>"), songB}),
       {a("A\x81]"), b},
       false},
      {"trail byte a where CDATA's A stands is no letter",
       playlistXml({songA("<xsinger_name><![CDAT\x81"
                          "a[A ]]></xsinger_name>"),
                    songB}),
       {b},
       false},
      {"lone lead byte before the blank stays in the singer",
       playlistXml({songA("<xsinger_name><![CDATA[A\x81 ]]></xsinger_name>"), songB}),
       {a("A\x81"), b},
       false},
      {"lone lead bytes: before a line feed, breaking song A's line, at the very end",
       "\x81\n" + playlistXml({songA("<xsinger_name><![CDATA[A ]]></xsinger_name>\x81"), songB}) +
           "\x81",
       {b},
       false},
  };
  // Default options match songsIn, which leaves every option out. The fallback check below only
  // means something if a byte search exists, so its absence stops the test.
  const auto compiled = CompiledPattern::build(Text(kPlaylistPattern), PatternOptions{});
  ASSERT_TRUE(compiled && compiled->bytes) << "the playlist pattern must have a byte search";
  for (const Case& test : cases) {
    const std::vector<Song> found = songsIn(test.document);
    EXPECT_EQ(found, test.expected) << "case: " << test.name << "\nfound:\n"
                                    << describe(found) << "expected:\n"
                                    << describe(test.expected);
    // The page is built from the bytes exactly as songsIn builds it, so both searches see the same
    // text.
    const Text page = bytesToText(Bytes(test.document.begin(), test.document.end()));
    MatchSpans bytes;
    const ByteSearch road = searchBytes(*compiled, page, true, SearchLimits{}, bytes);
    // Only the road taken is checked here; the songs were checked above.
    EXPECT_EQ(road == ByteSearch::kFallBack, test.fallsBack) << "case: " << test.name;
  }
}

}  // namespace
