// The pieces every text format the program writes is made of, shared by the
// list export and the command-line program so that both write a field alike.
// All UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/song_row.h"
#include "common/utf8.h"

// The one rule for every text the program writes for a terminal, a player or
// a spreadsheet: each control character, C0 (U+0000 to U+001F), DEL (U+007F)
// or C1 (U+0080 to U+009F, in UTF-8 the pairs C2 80 to C2 9F), becomes one
// space. A service's text could otherwise move the cursor, retitle or clear
// the terminal, or break a line of a format that has no quoting. Every other
// byte is kept, including those of multi-byte characters.
std::string withControlsAsSpaces(const Utf8& text);

// A CSV field (RFC 4180): quoted only when it holds a comma or a quote, quotes
// doubled, controls as spaces. A field a spreadsheet would take for a formula
// (one starting with '=', '+', '-', '@', a tab or a carriage return) starts
// with an apostrophe, which makes it read as text.
std::string csvField(const Utf8& field);

// One playlist entry: "#EXTINF:-1," + column 0, then the address, each on a
// line of its own with controls as spaces. nullopt when the address is blank
// or starts with '#' (after any blanks): a player would skip that line or
// read it as a tag, and pair the title with the next song's address.
std::optional<std::string> m3u8Entry(const SongRow& row);
