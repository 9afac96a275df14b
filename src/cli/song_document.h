// SongDocument: the songs of a run in the format asked for, UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One account's fetch: the account as it was sent (UTF-8), its songs (GBK, in
// the page's order) and how it ended.
struct AccountSongs {
  std::string account;
  std::vector<Song> songs;
  FetchOutcome outcome;
};

// Builds a run's output in pieces: start(), forAccount() for each account in
// order, finish(). Joined, they make the whole document, so that standard
// output can take each account's songs as soon as its fetch has ended.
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
  std::string forAccount(const AccountSongs& account);
  std::string finish() const;

  // The songs forAccount has left out of the playlist so far; 0 in the other
  // formats.
  std::size_t songsLeftOut() const { return songsLeftOut_; }

 private:
  SongFormat format_;
  bool byteOrderMark_;
  bool firstAccount_ = true;  // JSON puts a comma before every later one
  std::size_t songsLeftOut_ = 0;
};
