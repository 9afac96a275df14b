// Which extension a downloaded song gets, and whether what came back is music
// at all. Pure functions over the address, the answer's Content-Type and the
// first bytes of the body.
//
// Dead song links often answer 200 with a web page; a page is never kept.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The extensions a song file may get, lower case, without the dot.
inline constexpr std::array<std::string_view, 13> kAudioExtensions = {
    "mp3", "wma", "m4a", "aac", "flac", "ogg", "opus", "wav", "ape", "amr", "mid", "ra", "rm"};

// The longest of kAudioExtensions, so that a name can leave room for any.
inline constexpr std::size_t kLongestAudioExtension = 4;

// How many first bytes of a body are enough to tell music from a page (a
// page may start with a run of blanks before "<html").
inline constexpr std::size_t kSniffBytes = 1024;

// The extension that the path of `address` ends in, when it is one of
// kAudioExtensions in any case ("/a/Song.MP3?x=1" gives "mp3"); the query and
// the fragment are not looked at.
std::optional<std::string_view> extensionFromAddress(std::string_view address);

// The extension for a Content-Type value ("audio/mpeg; charset=x" gives
// "mp3"), when it names a known audio type.
std::optional<std::string_view> extensionFromContentType(std::string_view contentType);

// The extension that the first bytes of a file show: an ID3 tag or an MPEG
// audio frame (mp3), an ADTS frame (aac), "fLaC", "OggS" (opus when its first
// page holds "OpusHead", else ogg), RIFF/WAVE, the ASF header (wma), an MP4
// "ftyp" box (m4a), "MAC " (ape), "#!AMR", "MThd" (mid), RealAudio (ra) and
// RealMedia (rm).
std::optional<std::string_view> extensionFromFirstBytes(std::string_view head);

// True for a Content-Type of a web page or plain text: text/html,
// text/plain and application/xhtml+xml, whatever their parameters.
bool isPageType(std::string_view contentType);

// True when the first bytes start, after an optional byte order mark and
// blanks, with "<!DOCTYPE" or "<html" in any case.
bool looksLikePage(std::string_view head);

// The extension of a song's file, or nullopt when the answer is not music:
// a page by its type or its first bytes, an empty body, or nothing telling
// what it is. The address's extension comes first, then the type's, then the
// first bytes'. `head` holds the body's first kSniffBytes bytes (all of it
// when shorter).
std::optional<std::string_view> songExtension(std::string_view address,
                                              std::string_view contentType, std::string_view head);
