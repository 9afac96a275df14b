#include "cli/song_document.h"

#include <cstdio>
#include <utility>

#include "common/gbk.h"
#include "export/text_fields.h"
#include "presenter/status_texts.h"

namespace {

std::string tsvField(const Text& gbk) { return withControlsAsSpaces(gbkToUtf8(gbk)); }

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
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
  return "failed";
}

std::string tsvLines(const AccountSongs& account) {
  const std::string prefix = withControlsAsSpaces(account.account) + '\t';
  std::string out;
  for (const Song& song : account.songs) {
    out += prefix + tsvField(song.title) + '\t' + tsvField(song.singer) + '\t' +
           tsvField(song.address) + '\n';
  }
  return out;
}

std::string csvLines(const AccountSongs& account) {
  const std::string prefix = csvField(account.account) + ',';
  std::string out;
  for (const Song& song : account.songs) {
    out += prefix + csvField(gbkToUtf8(song.title)) + ',' + csvField(gbkToUtf8(song.singer)) + ',' +
           csvField(gbkToUtf8(song.address)) + "\r\n";
  }
  return out;
}

// Counts in `leftOut` each song that has no address a player could take.
std::string m3u8Lines(const AccountSongs& account, std::size_t& leftOut) {
  std::string out;
  // The window's row: "title-singer", then the address.
  for (const Song& song : account.songs) {
    if (const std::optional<std::string> entry = m3u8Entry(songRow(Song(song)))) {
      out += *entry;
    } else {
      ++leftOut;
    }
  }
  return out;
}

// {"account":…,"outcome":…,["reason":…,]"songs":[…][,"count":…]} on one line.
std::string jsonObject(const AccountSongs& account) {
  const FetchOutcome& outcome = account.outcome;
  const bool failed = outcome.kind == FetchOutcome::Kind::kFailed;
  std::string out = "{\"account\":" + jsonString(account.account) + ",\"outcome\":\"" +
                    outcomeName(outcome.kind) + '"';
  if (failed) out += ",\"reason\":" + jsonString(gbkToUtf8(failureReason(outcome)));
  out += ",\"songs\":[";
  for (std::size_t i = 0; i < account.songs.size(); ++i) {
    const Song& song = account.songs[i];
    if (i > 0) out += ',';
    out += "{\"title\":" + jsonString(gbkToUtf8(song.title)) +
           ",\"singer\":" + jsonString(gbkToUtf8(song.singer)) +
           ",\"address\":" + jsonString(gbkToUtf8(song.address)) + '}';
  }
  out += ']';
  if (!failed) out += ",\"count\":" + std::to_string(outcome.songs);
  return out + '}';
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

std::string SongDocument::forAccount(const AccountSongs& account) {
  const bool first = std::exchange(firstAccount_, false);
  switch (format_) {
    case SongFormat::kTsv:
      return tsvLines(account);
    case SongFormat::kCsv:
      return csvLines(account);
    case SongFormat::kJson:
      return (first ? "" : ",\n") + jsonObject(account);
    case SongFormat::kM3u8:
      return m3u8Lines(account, songsLeftOut_);
  }
  return "";
}

std::string SongDocument::finish() const {
  if (format_ != SongFormat::kJson) return "";
  return firstAccount_ ? "]}\n" : "\n]}\n";
}
