// The pieces every text format the program writes is made of, shared by the
// list export and the command-line program so that both write a field alike.
// All UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "common/song_row.h"

// `text` with a space in place of each of `bytes`. They are ASCII, which
// UTF-8 never uses inside a multi-byte character, so this is safe after the
// conversion from GBK.
std::string withSpacesFor(std::string text, std::string_view bytes);

// A CSV field: quoted only when it must be, quotes doubled (RFC 4180).
std::string csvField(std::string_view field);

// One playlist entry: "#EXTINF:-1," + column 0, then the address, each on a
// line of its own. A line break inside either would start a new playlist
// line and shift every entry after it, so each one becomes a space.
std::string m3u8Entry(const SongRow& row);
