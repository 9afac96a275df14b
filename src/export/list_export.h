// The result list as a file another program reads: a playlist for players,
// a table for spreadsheets, or plain text. Pure functions of the rows; every
// output is UTF-8, converted from the rows' GBK.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/song_row.h"

enum class ExportFormat {
  kM3u8,  // extended M3U playlist: each song's title line, then its address
  kCsv,   // RFC 4180 with a header row and a BOM, for spreadsheet programs
  kTsv,   // one "title-singer<TAB>address" line per song, no header
};

struct ExportedList {
  std::string text;   // the whole file, UTF-8
  std::size_t songs;  // the songs it holds
};

// The whole list as a file of `format`. An empty list gives "#EXTM3U\n", the
// BOM and the header line, or the empty text. Every field follows the
// control rule of text_fields.h (a control character becomes a space), so
// each song stays on its own line(s); a CSV cell that could start a formula
// starts with an apostrophe. The playlist leaves out each song whose address
// is blank or starts with '#' (see m3u8Entry), so it may hold fewer songs
// than `rows`; the other two hold them all.
ExportedList exportList(const std::vector<SongRow>& rows, ExportFormat format);

// exportList's text alone.
std::string formatList(const std::vector<SongRow>& rows, ExportFormat format);

// The format a file name asks for by its extension: .m3u8 or .m3u, .csv,
// .tsv or .txt, in any case; nullopt for any other name. `fileName` may be a
// whole path (UTF-8, '/' or '\\'); only its last component counts.
std::optional<ExportFormat> formatForFileName(std::string_view fileName);
