// The result list as a file another program reads: a playlist for players,
// a table for spreadsheets, or plain text. Pure functions of the rows; every
// output is UTF-8, converted from the rows' GBK.
#pragma once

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

// The whole list as a file of `format`, in UTF-8. An empty list gives
// "#EXTM3U\n", the BOM and the header line, or the empty text. Only CSV can
// carry a tab or line break inside a field; the other two put a space in its
// place, so that every song stays on its own line(s).
std::string formatList(const std::vector<SongRow>& rows, ExportFormat format);

// The format a file name asks for by its extension: .m3u8 or .m3u, .csv,
// .tsv or .txt, in any case; nullopt for any other name. `fileName` may be a
// whole path (UTF-8, '/' or '\\'); only its last component counts.
std::optional<ExportFormat> formatForFileName(std::string_view fileName);
