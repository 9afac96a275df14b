// File names for downloaded songs: safe on Windows and on Linux, inside the
// target folder, and distinct within one download. Pure functions.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "download/download_song.h"

// How a folder measures the length of one name, and its most.
struct NameLimit {
  enum class Unit { kUtf8Bytes, kUtf16Units };
  Unit unit = Unit::kUtf8Bytes;
  std::size_t most = 255;
};

// The limit of the platform's folders: 255 UTF-8 bytes on Linux, 255 UTF-16
// units on Windows (the platform's file code says which).
NameLimit folderNameLimit();

// The name a song's file starts with, before "." and its extension: `name`
// (UTF-8, "title-singer") made safe:
//  - < > : " / \ | ? * and control characters (C0, DEL, C1) become "_", and
//    so does each byte that is not part of valid UTF-8;
//  - trailing dots and spaces are removed;
//  - a Windows device name (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 and
//    COM/LPT with a superscript 1-3), in any case, alone or before a dot or
//    blanks, gets "_" after it ("con.live" gives "con_.live");
//  - it is cut at a character boundary so that with "." and the longest
//    audio extension and ".part" after it, it fits `limit`;
//  - an empty result, or one that would not stay in the folder (see
//    staysInFolder), becomes "歌曲" followed by `number`.
std::string safeSongName(std::string_view name, std::size_t number, NameLimit limit);

// True when `name` (UTF-8) is one plain entry of any folder: not empty, not
// "." or "..", and a folder joined with it has that folder as its parent
// (no separator, no drive, no root), by the platform's own path rules.
bool staysInFolder(std::string_view name);

// The files of one song in the folder (all UTF-8).
struct SongFileNames {
  std::string stem;  // the file is stem + "." + extension
  // The extension its address names, if any: the .part name depends on it.
  std::optional<std::string_view> addressExtension;
  // stem + "." + addressExtension + ".part", or stem + ".part" when the
  // address names no extension: what an earlier run left is found by it.
  std::string partName;
};

// The names for a whole list, in list order: each song's safeSongName (its
// number is its place in the list, from 1); a name that an earlier song of
// the list already has gets " (2)", " (3)" and so on, cut further to make
// room for it. Names are compared
// ignoring the case of ASCII letters, as Windows' file systems do, so that
// a download gives the same files on both platforms; letters beyond ASCII
// are compared as they are. A song whose .part name would equal an earlier
// song's (a song "a.mp3" whose address has no extension and a song "a"
// whose address ends in .mp3) is numbered the same way.
std::vector<SongFileNames> songFileNames(const std::vector<DownloadSong>& songs, NameLimit limit);
