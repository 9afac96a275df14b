/*
 * Checks how a downloaded song's file extension is chosen. Three detectors are tested alone: one
 * reads the address's path, one the Content-Type value, one the first bytes of the body. Each
 * gives a lowercase extension or std::nullopt. songExtension combines them: it first refuses
 * anything that is a text or HTML page, then prefers the address, then the type, then the bytes.
 * Expected values are optional string_views compared against literals.
 */
#include "download/audio_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

using Extension = std::optional<std::string_view>;

// Only the last path segment counts. The query and fragment are set aside first, so
// "s.flac?x=1.mp3#y.wav" gives flac. The whole suffix must match a known extension: "mp34" fails,
// and so does a dot that appears only in a folder name or the host. Upper case is accepted and
// returned lowercased.
TEST(ExtensionFromAddress, TakesAKnownExtensionOfThePath) {
  struct Case {
    const char* name;
    std::string address;
    Extension extension;
  };
  const Case cases[] = {
      {"mp3", "http://m.example/a/song.mp3", "mp3"},
      {"upper case", "http://m.example/SONG.M4A", "m4a"},
      {"query and fragment ignored", "http://m.example/s.flac?x=1.mp3#y.wav", "flac"},
      {"a fragment straight after", "http://m.example/s.ogg#t=5", "ogg"},
      {"every known one: wma", "http://m.example/s.wma", "wma"},
      {"every known one: rm", "http://m.example/s.rm", "rm"},
      {"every known one: ra", "http://m.example/s.ra", "ra"},
      {"unknown extension", "http://m.example/s.exe", std::nullopt},
      {"extension in the query only", "http://m.example/get?file=s.mp3", std::nullopt},
      {"in a folder name only", "http://m.example/s.mp3/", std::nullopt},
      {"in the host only", "http://mp3.example.mp3", std::nullopt},
      {"no extension", "http://m.example/song", std::nullopt},
      {"a longer word", "http://m.example/s.mp34", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extensionFromAddress(c.address), c.extension) << "case: " << c.name;
  }
}

// A type is matched case-insensitively once parameters after ";" and surrounding spaces are
// dropped, and it must match in full, so "audio/mpegx" is refused. Several types can share one
// extension, as audio/mp4 and audio/x-m4a both give m4a.
TEST(ExtensionFromContentType, KnowsTheAudioTypes) {
  struct Case {
    std::string type;
    Extension extension;
  };
  const Case cases[] = {
      {"audio/mpeg", "mp3"},
      {"Audio/MPEG; charset=binary", "mp3"},
      {" audio/mpeg ", "mp3"},
      {"audio/mp4", "m4a"},
      {"audio/x-m4a", "m4a"},
      {"audio/flac", "flac"},
      {"audio/ogg", "ogg"},
      {"audio/wav", "wav"},
      {"audio/x-wav", "wav"},
      {"audio/x-ms-wma", "wma"},
      {"audio/aac", "aac"},
      {"audio/opus", "opus"},
      {"audio/amr", "amr"},
      {"audio/midi", "mid"},
      {"audio/x-pn-realaudio", "ra"},
      {"application/vnd.rn-realmedia", "rm"},
      {"application/octet-stream", std::nullopt},
      {"text/html", std::nullopt},
      {"", std::nullopt},
      {"audio/mpegx", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extensionFromContentType(c.type), c.extension) << "type: " << c.type;
  }
}

// Each signature is matched at the start of head, and a head too short for its signature gives
// nothing: a lone 0xFF, or a cut-short ASF header. The "s" suffix keeps literals that hold zero
// bytes at full length.
TEST(ExtensionFromFirstBytes, KnowsTheAudioSignatures) {
  struct Case {
    const char* name;
    std::string head;
    Extension extension;
  };
  // An Ogg page header is "OggS" plus 24 bytes, so the codec's own header after it is what tells
  // Vorbis from Opus.
  const std::string oggPage = "OggS"s + std::string(24, '\0');
  const Case cases[] = {
      {"ID3 tag", "ID3\x04\x00", "mp3"},
      {"MPEG-1 layer III frame", "\xFF\xFB\x90\x64", "mp3"},
      {"MPEG-2 layer III frame", "\xFF\xF3\x90\x64", "mp3"},
      {"ADTS frame", "\xFF\xF1\x50\x80", "aac"},
      {"a lone 0xFF", "\xFF", std::nullopt},
      {"FLAC", "fLaC\x00\x00\x00\x22"s, "flac"},
      {"Ogg Vorbis", oggPage + "\x01vorbis", "ogg"},
      {"Ogg Opus", oggPage + "OpusHead", "opus"},
      {"WAVE", "RIFF\x24\x08\x00\x00WAVEfmt "s, "wav"},
      {"RIFF but not WAVE",
       "RIFF\x24\x08\x00\x00"
       "AVI "s,
       std::nullopt},
      {"ASF header", "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s, "wma"},
      {"ASF header cut short", "\x30\x26\xB2\x75\x8E\x66\xCF\x11"s, std::nullopt},
      {"MP4",
       "\x00\x00\x00\x20"
       "ftypM4A "s,
       "m4a"},
      {"Monkey's Audio", "MAC \x96\x0f", "ape"},
      {"AMR", "#!AMR\n", "amr"},
      {"MIDI", "MThd\x00\x00\x00\x06"s, "mid"},
      {"RealAudio", ".ra\xFD\x00\x04"s, "ra"},
      {"RealMedia", ".RMF\x00\x00"s, "rm"},
      {"a PNG", "\x89PNG\r\n\x1A\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extensionFromFirstBytes(c.head), c.extension) << "case: " << c.name;
  }
}

// Precedence is address, then type, then bytes. A text, HTML or XHTML type refuses the song even
// with an .mp3 address and mp3 bytes. An audio type does not save a body that starts with a
// doctype or an html tag, whatever its case, after blanks or after a UTF-8 byte order mark. An
// empty body is refused too. "<htm" alone is not a page, so the address decides.
TEST(SongExtension, RefusesPagesAndPrefersAddressThenTypeThenBytes) {
  struct Case {
    const char* name;
    std::string address;
    std::string type;
    std::string head;
    Extension extension;
  };
  // mp3 and flac heads are given disagreeing types in the rows. For example, in the first row an
  // .m4a address beats both the audio/mpeg type and FLAC bytes.
  const std::string mp3 = "ID3\x04\x00\x00";
  const std::string flac = "fLaC\x00\x00\x00\x22"s;
  const Case cases[] = {
      {"the address first", "http://m.example/s.m4a", "audio/mpeg", flac, "m4a"},
      {"then the type", "http://m.example/s", "audio/mpeg", flac, "mp3"},
      {"then the bytes", "http://m.example/s", "application/octet-stream", flac, "flac"},
      {"no type at all", "http://m.example/s", "", mp3, "mp3"},
      {"nothing known", "http://m.example/s", "application/octet-stream", "hello", std::nullopt},
      {"an HTML type", "http://m.example/s.mp3", "text/html; charset=utf-8", mp3, std::nullopt},
      {"a text type", "http://m.example/s.mp3", "text/plain", mp3, std::nullopt},
      {"XHTML", "http://m.example/s.mp3", "application/xhtml+xml", mp3, std::nullopt},
      {"a doctype under an audio type", "http://m.example/s.mp3", "audio/mpeg",
       "<!DOCTYPE html><html>", std::nullopt},
      {"html in capitals after blanks", "http://m.example/s.mp3", "audio/mpeg",
       " \r\n\t<HTML><body>", std::nullopt},
      {"html after a byte order mark", "http://m.example/s.mp3", "", "\xEF\xBB\xBF<html>",
       std::nullopt},
      {"an empty body", "http://m.example/s.mp3", "audio/mpeg", "", std::nullopt},
      {"a tag that is no page", "http://m.example/s.mp3", "audio/mpeg", "<htm", "mp3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(songExtension(c.address, c.type, c.head), c.extension) << "case: " << c.name;
  }
}

}  // namespace
