/*
 * Renders fetched songs as pieces of a TSV, CSV, JSON or M3U8 document, turning each GBK field
 * into UTF-8. The free helpers format one batch in one format. SongDocument picks among them and
 * keeps the state that spans calls: whether the JSON array has an account yet, whether the current
 * account's object is open, and how many playlist songs were dropped. Callers must keep the order
 * start, songs per batch, end per account, then finish, because JSON's commas and brackets depend
 * on it.
 */
#include "cli/song_document.h"

#include <cstdio>
#include <utility>

#include "common/gbk.h"
#include "export/text_fields.h"
#include "presenter/status_texts.h"

namespace {

std::string tsvField(const Text& gbk) { return withControlsAsSpaces(gbkToUtf8(gbk)); }

// Only the quote, the backslash and bytes below 0x20 are escaped; every other byte, including
// UTF-8 sequences, passes unchanged.
std::string jsonString(const Utf8& text) {
  std::string out = "\"";
  for (char c : text.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

const char* outcomeName(FetchOutcome::Kind kind) {
  switch (kind) {
    case FetchOutcome::Kind::kDone:
      return "done";
    case FetchOutcome::Kind::kNothingFound:
      return "empty";
    case FetchOutcome::Kind::kFailed:
      return "failed";
  }
  // Reached only when the kind holds a value outside its enumerators; it is then reported as
  // failed.
  return "failed";
}

std::string tsvLines(const Utf8& account, const std::vector<Song>& songs) {
  const std::string prefix = withControlsAsSpaces(account) + '\t';
  std::string out;
  for (const Song& song : songs) {
    out += prefix;
    out += tsvField(song.title);
    out += '\t';
    out += tsvField(song.singer);
    out += '\t';
    out += tsvField(song.address);
    out += '\n';
  }
  return out;
}

std::string csvLines(const Utf8& account, const std::vector<Song>& songs) {
  const std::string prefix = csvField(account) + ',';
  std::string out;
  for (const Song& song : songs) {
    out += prefix + csvField(gbkToUtf8(song.title)) + ',' + csvField(gbkToUtf8(song.singer)) + ',' +
           csvField(gbkToUtf8(song.address)) + "\r\n";
  }
  return out;
}

// Counts in `leftOut` each song that has no address a player could take.
std::string m3u8Lines(const std::vector<Song>& songs, std::size_t& leftOut) {
  std::string out;
  // The window's row: "title-singer", then the address.
  for (const Song& song : songs) {
    // m3u8Entry gives nothing for a song the playlist leaves out, and that song is counted instead
    // of written.
    if (const std::optional<std::string> entry = m3u8Entry(songRow(Song(song)))) {
      out += *entry;
    } else {
      ++leftOut;
    }
  }
  return out;
}

// The songs of one JSON object, comma-separated.
std::string jsonSongs(const std::vector<Song>& songs) {
  std::string out;
  for (const Song& song : songs) {
    // The comma between batches comes from songs(), so each batch starts its own list without one.
    if (!out.empty()) out += ',';
    out += "{\"title\":" + jsonString(gbkToUtf8(song.title)) +
           ",\"singer\":" + jsonString(gbkToUtf8(song.singer)) +
           ",\"address\":" + jsonString(gbkToUtf8(song.address)) + '}';
  }
  return out;
}

// After the songs: ],"count":…} (no count when failed).
std::string jsonClosing(const FetchOutcome& outcome) {
  if (outcome.kind == FetchOutcome::Kind::kFailed) return "]}";
  return "],\"count\":" + std::to_string(outcome.songs) + '}';
}

}  // namespace

std::optional<SongFormat> songFormatNamed(std::string_view name) {
  if (name == "tsv") return SongFormat::kTsv;
  if (name == "csv") return SongFormat::kCsv;
  if (name == "json") return SongFormat::kJson;
  if (name == "m3u8") return SongFormat::kM3u8;
  return std::nullopt;
}

SongDocument::SongDocument(SongFormat format, bool byteOrderMark)
    : format_(format), byteOrderMark_(byteOrderMark) {}

std::string SongDocument::start() const {
  switch (format_) {
    case SongFormat::kTsv:
      return "";
    case SongFormat::kCsv:
      return (byteOrderMark_ ? "\xEF\xBB\xBF" : "") +
             std::string("account,title,singer,address\r\n");
    case SongFormat::kJson:
      return "{\"accounts\":[\n";
    case SongFormat::kM3u8:
      return "#EXTM3U\n";
  }
  return "";
}

// {"account":…,"outcome":…,["reason":…,]"songs":[ on one line, after the
// comma that separates it from the account before.
std::string SongDocument::jsonOpening(const Utf8& account, const FetchOutcome& outcome) {
  // std::exchange clears the flag and returns its old value, so the first account gets no
  // separator and every later one gets ",\n".
  std::string out = std::exchange(firstAccount_, false) ? "" : ",\n";
  out += "{\"account\":" + jsonString(account) + ",\"outcome\":\"" + outcomeName(outcome.kind) +
         '"';
  if (outcome.kind == FetchOutcome::Kind::kFailed) {
    out += ",\"reason\":" + jsonString(gbkToUtf8(failureReason(outcome)));
  }
  return out + ",\"songs\":[";
}

std::string SongDocument::songs(const Utf8& account, const std::vector<Song>& batch) {
  switch (format_) {
    case SongFormat::kTsv:
      return tsvLines(account, batch);
    case SongFormat::kCsv:
      return csvLines(account, batch);
    case SongFormat::kM3u8:
      return m3u8Lines(batch, songsLeftOut_);
    case SongFormat::kJson:
      // An empty batch writes nothing, so for an account whose batches are all empty, end() opens
      // the object with its real outcome.
      if (batch.empty()) return "";
      // Songs come only from a page that was read: the fetch ends done.
      if (!std::exchange(accountOpened_, true)) {
        // The count is not written in the opening, so done(0) only names the outcome; the real
        // count comes later from end().
        return jsonOpening(account, FetchOutcome::done(0)) + jsonSongs(batch);
      }
      return ',' + jsonSongs(batch);
  }
  return "";
}

std::string SongDocument::end(const Utf8& account, const FetchOutcome& outcome) {
  if (format_ != SongFormat::kJson) return "";
  // This also resets accountOpened_ for the next account. An object already opened by songs() only
  // needs closing; otherwise the opening is written here, e.g. with "empty", or "failed" and its
  // reason.
  const std::string opening =
      std::exchange(accountOpened_, false) ? "" : jsonOpening(account, outcome);
  return opening + jsonClosing(outcome);
}

std::string SongDocument::finish() const {
  if (format_ != SongFormat::kJson) return "";
  // With no account, the array closes right after "[\n". Otherwise the last object's "}" still
  // needs its line break before "]}".
  return firstAccount_ ? "]}\n" : "\n]}\n";
}
