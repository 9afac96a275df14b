/*
 * Checks how downloaded songs are named. Characters reserved on either platform and bytes that are
 * not UTF-8 become underscores, and device names gain one. Names left empty or only dots fall back
 * to a name built from the song's number. Long names are cut at a character to fit a limit counted
 * in UTF-8 bytes or UTF-16 units, and the names in one list are made distinct.
 */
#include "download/song_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Unit = NameLimit::Unit;

// Concatenates `times` copies of `piece`, so long inputs stay short to write; zero times gives an
// empty string.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(SafeSongName, MakesEveryNameSafeOnBothPlatforms) {
  struct Case {
    const char* name;
    std::string input;
    std::string safe;
  };
  // At a limit of 255 none of these names is cut, so the same outputs hold under both units. Each
  // byte that is not valid UTF-8 becomes its own underscore, as do both bytes of the overlong
  // form. A device word takes its underscore right after the word, before blanks or an extension,
  // and only an exact device word counts.
  const Case cases[] = {
      {"plain", "晴天-周杰伦", "晴天-周杰伦"},
      {"full-width look-alikes stay", "a＜b＞c：d", "a＜b＞c：d"},
      {"every reserved character", "a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
      {"control characters",
       "a\tb\nc\rd\x7F"
       "e",
       "a_b_c_d_e"},
      {"C1 control character",
       "a\xC2\x85"
       "b",
       "a_b"},
      {"bytes that are not UTF-8",
       "a\xFF\xFE"
       "b\xE6\x99",
       "a__b__"},
      {"overlong form",
       "a\xC0\xAF"
       "b",
       "a__b"},
      {"trailing dots and spaces", "song. . .", "song"},
      {"leading blanks and dots stay", " .song", " .song"},
      {"dot-dot", "..", "歌曲7"},
      {"a single dot", ".", "歌曲7"},
      {"only blanks", "   ", "歌曲7"},
      {"empty", "", "歌曲7"},
      {"climbing out", "../../etc/passwd", ".._.._etc_passwd"},
      {"climbing out on Windows", "..\\..\\Windows", ".._.._Windows"},
      {"a drive", "C:\\x", "C__x"},
      {"CON", "CON", "CON_"},
      {"con in lower case", "con", "con_"},
      {"device with an extension", "Nul.live", "Nul_.live"},
      {"device with blanks before the dot", "aux .x", "aux_ .x"},
      {"device with trailing blanks", "PRN  ", "PRN_"},
      {"COM1", "COM1", "COM1_"},
      {"com9 with an extension", "com9.mp3", "com9_.mp3"},
      {"LPT0", "LPT0", "LPT0_"},
      {"LPT with a superscript", "LPT\xC2\xB9", "LPT\xC2\xB9_"},
      {"a longer word is no device", "CONSOLE", "CONSOLE"},
      {"COM10 is no device", "COM10", "COM10"},
      {"COM alone is no device", "COM", "COM"},
      {"a device name inside", "My CON", "My CON"},
  };
  for (const Unit unit : {Unit::kUtf8Bytes, Unit::kUtf16Units}) {
    for (const Case& c : cases) {
      // The number 7 shows only in the fallback 歌曲7, which names that are empty, blank or only
      // dots receive.
      EXPECT_EQ(safeSongName(c.input, 7, {unit, 255}), c.safe)
          << "case: " << c.name << (unit == Unit::kUtf8Bytes ? " (bytes)" : " (UTF-16)");
    }
  }
}

// Room for the name is the limit less ".flac.part" (10).
TEST(SafeSongName, IsCutAtACharacterSoThatItFitsTheFolder) {
  struct Case {
    const char* name;
    std::string input;
    NameLimit limit;
    std::string safe;
  };
  // With a limit of 255 the room is 245. 81 three-byte characters take 243 bytes and 122 two-byte
  // letters take 244. 61 four-byte emoji take 244 bytes, while 122 of them take 244 UTF-16 units.
  // With a leading "a", 81 characters take 244 and one more would need 247. Cutting 244 a's and "
  // b" at 245 leaves a trailing blank, which is then dropped.
  const Case cases[] = {
      {"ASCII, bytes", repeated("a", 300), {Unit::kUtf8Bytes, 255}, repeated("a", 245)},
      {"ASCII, UTF-16", repeated("a", 300), {Unit::kUtf16Units, 255}, repeated("a", 245)},
      {"exactly fits", repeated("a", 245), {Unit::kUtf8Bytes, 255}, repeated("a", 245)},
      {"Chinese, bytes: 3 each", repeated("晴", 100), {Unit::kUtf8Bytes, 255}, repeated("晴", 81)},
      {"Chinese, UTF-16: 1 each",
       repeated("晴", 300),
       {Unit::kUtf16Units, 255},
       repeated("晴", 245)},
      {"Chinese fitting in UTF-16",
       repeated("晴", 100),
       {Unit::kUtf16Units, 255},
       repeated("晴", 100)},
      {"never half a character",
       "a" + repeated("晴", 100),
       {Unit::kUtf8Bytes, 255},
       "a" + repeated("晴", 81)},
      {"two-byte letters", repeated("é", 200), {Unit::kUtf8Bytes, 255}, repeated("é", 122)},
      {"two-byte letters in UTF-16",
       repeated("é", 200),
       {Unit::kUtf16Units, 255},
       repeated("é", 200)},
      {"beyond the BMP: 4 bytes, 2 units",
       repeated("😀", 130),
       {Unit::kUtf16Units, 255},
       repeated("😀", 122)},
      {"beyond the BMP in bytes", repeated("😀", 130), {Unit::kUtf8Bytes, 255}, repeated("😀", 61)},
      {"a blank left at the cut goes",
       repeated("a", 244) + " b",
       {Unit::kUtf8Bytes, 255},
       repeated("a", 244)},
      {"a small limit", "abcdefghijklmn", {Unit::kUtf8Bytes, 20}, "abcdefghij"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safeSongName(c.input, 1, c.limit), c.safe) << "case: " << c.name;
  }
}

// Only a single nonempty name other than . and .. passes: a slash anywhere, even first, fails it,
// while a name that merely begins with dots passes.
TEST(StaysInFolder, TakesOnlyOnePlainEntry) {
  struct Case {
    const char* name;
    std::string entry;
    bool stays;
  };
  const Case cases[] = {
      {"a name", "晴天.mp3", true},
      {"empty", "", false},
      {"dot", ".", false},
      {"dot-dot", "..", false},
      {"a path", "a/b", false},
      {"from the root", "/a", false},
      {"climbing out", "../a", false},
      {"leading dots", "...a", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(staysInFolder(c.entry), c.stays) << "case: " << c.name;
  }
}

TEST(SongFileNames, AreDistinctInListOrder) {
  struct Case {
    const char* name;
    std::vector<DownloadSong> songs;
    NameLimit limit;
    std::vector<std::string> stems;
    std::vector<std::string> parts;
  };
  const NameLimit usual{Unit::kUtf8Bytes, 255};
  // An address ending in .mp3, so each part name is its stem plus .mp3.part.
  const std::string plain = "http://m.example/a.mp3";
  // A later clash, compared ignoring case and after the name is made safe, takes the lowest free "
  // (n)", skipping numbers a name already holds. Empty names fall back to their list position. The
  // clash is judged on the whole .part name, so "x.mp3" with no extension in its address meets "x"
  // with one. The extension comes from the address path in lower case, without query or fragment,
  // and .exe is not kept. At a limit of 20 the room is 10, so " (2)" leaves 6 for the stem.
  const Case cases[] = {
      {"the same name three times",
       {{"晴天", plain}, {"晴天", plain}, {"晴天", plain}},
       usual,
       {"晴天", "晴天 (2)", "晴天 (3)"},
       {"晴天.mp3.part", "晴天 (2).mp3.part", "晴天 (3).mp3.part"}},
      {"names that differ in case only",
       {{"Song", plain}, {"song", plain}, {"SONG", plain}},
       usual,
       {"Song", "song (2)", "SONG (3)"},
       {"Song.mp3.part", "song (2).mp3.part", "SONG (3).mp3.part"}},
      {"names that are the same once safe",
       {{"a/b", plain}, {"a:b", plain}},
       usual,
       {"a_b", "a_b (2)"},
       {"a_b.mp3.part", "a_b (2).mp3.part"}},
      {"a number already taken",
       {{"a (2)", plain}, {"a", plain}, {"a", plain}},
       usual,
       {"a (2)", "a", "a (3)"},
       {"a (2).mp3.part", "a.mp3.part", "a (3).mp3.part"}},
      {"empty names take their number",
       {{"", plain}, {"", plain}, {"歌曲1", plain}},
       usual,
       {"歌曲1", "歌曲2", "歌曲1 (2)"},
       {"歌曲1.mp3.part", "歌曲2.mp3.part", "歌曲1 (2).mp3.part"}},
      {"the extension of the address, in lower case",
       {{"a", "http://m.example/x.FLAC?fmt=mp3#t"},
        {"b", "http://m.example/x?f=a.mp3"},
        {"c", "http://m.example/x.exe"}},
       usual,
       {"a", "b", "c"},
       {"a.flac.part", "b.part", "c.part"}},
      {"the same .part name from different names",
       {{"x.mp3", "http://m.example/x"}, {"x", "http://m.example/x.mp3"}},
       usual,
       {"x.mp3", "x (2)"},
       {"x.mp3.part", "x (2).mp3.part"}},
      {"a number makes room for itself",
       {{"abcdefghijklmn", plain}, {"abcdefghijklmn", plain}},
       {Unit::kUtf8Bytes, 20},
       {"abcdefghij", "abcdef (2)"},
       {"abcdefghij.mp3.part", "abcdef (2).mp3.part"}},
  };
  for (const Case& c : cases) {
    const std::vector<SongFileNames> names = songFileNames(c.songs, c.limit);
    ASSERT_EQ(names.size(), c.songs.size()) << "case: " << c.name;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].stem, c.stems[i]) << "case: " << c.name << ", song " << i + 1;
      EXPECT_EQ(names[i].partName, c.parts[i]) << "case: " << c.name << ", song " << i + 1;
    }
  }
}

}  // namespace
