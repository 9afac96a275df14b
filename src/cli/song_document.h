// SongDocument: the songs of a run in the format asked for, UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "playlist/fetch_outcome.h"
#include "playlist/song.h"

enum class SongFormat {
  kTsv,   // account, title, singer, address; tab-separated, no header, "\n"
  kCsv,   // the same columns, RFC 4180: a header row, quoting, "\r\n"
  kJson,  // one document with every account's outcome and songs
  kM3u8,  // a playlist: "#EXTM3U", then "#EXTINF:-1,title-singer" and the address
};

// The format named "tsv", "csv", "json" or "m3u8" (exactly so); none otherwise.
std::optional<SongFormat> songFormatNamed(std::string_view name);

// Builds a run's output in pieces as the fetches report: start(); for each
// account in order, songs() for each batch of its songs as the fetch reports
// them, then end() with how its fetch ended; finish(). Joined, they make the
// whole document, so that the songs can leave as soon as they are read and
// no account's songs are ever held whole. `account` is the account as it was
// sent; songs are GBK, in the page's order. A fetch that reports songs ends
// done, which JSON, whose object names the outcome before the songs, relies
// on.
//
// Every text is written as UTF-8. In TSV, CSV and M3U8 each control character
// of a field becomes a space (withControlsAsSpaces), and a CSV cell that could
// start a formula starts with an apostrophe (csvField); JSON escapes and keeps
// every text exactly. The playlist leaves out each song whose address is blank
// or starts with '#' (m3u8Entry). A failed account adds no song to any format,
// and appears only in JSON.
class SongDocument {
 public:
  // `byteOrderMark`: a CSV then starts with U+FEFF, by which spreadsheet
  // programs recognise UTF-8. The other formats never carry one.
  SongDocument(SongFormat format, bool byteOrderMark);

  std::string start() const;
  std::string songs(const Utf8& account, const std::vector<Song>& batch);
  std::string end(const Utf8& account, const FetchOutcome& outcome);
  std::string finish() const;

  // The songs the playlist has left out so far; 0 in the other formats.
  std::size_t songsLeftOut() const { return songsLeftOut_; }

 private:
  // JSON: the account's object up to its first song.
  std::string jsonOpening(const Utf8& account, const FetchOutcome& outcome);

  SongFormat format_;
  bool byteOrderMark_;
  bool firstAccount_ = true;    // JSON puts a comma before every later one
  bool accountOpened_ = false;  // JSON: this account's object has begun with its songs
  std::size_t songsLeftOut_ = 0;
};
