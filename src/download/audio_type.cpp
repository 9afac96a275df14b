/*
 * Decides a downloaded song's extension, and whether the body is a page at all. songExtension
 * refuses empty bodies and pages first, then asks the address, the Content-Type and the first
 * bytes, in that order. The helpers compare ASCII without regard to case by lowering only their
 * first argument, so every second argument is a lower-case literal or table entry. trimmed and
 * mediaType strip a Content-Type of its blanks and parameters.
 */
#include "download/audio_type.h"

#include <algorithm>
#include <utility>

namespace {

// Only A to Z is lowered, without the locale, so bytes at or above 0x80 always compare as they
// stand.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  return text.size() >= lowerPrefix.size() &&
         equalsNoCase(text.substr(0, lowerPrefix.size()), lowerPrefix);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The media type of a Content-Type value, without its parameters or blanks.
std::string_view mediaType(std::string_view contentType) {
  // With no ';', find gives npos and substr keeps the whole value; " Audio/MPEG ; charset=x" gives
  // "Audio/MPEG".
  return trimmed(contentType.substr(0, contentType.find(';')));
}

// False, rather than out of range, when head is too short, so the checks at offsets 4, 8 and 28
// need no length test of their own.
bool hasAt(std::string_view head, std::size_t at, std::string_view bytes) {
  return head.size() >= at + bytes.size() && head.substr(at, bytes.size()) == bytes;
}

unsigned char byteAt(std::string_view head, std::size_t at) {
  return static_cast<unsigned char>(head[at]);
}

}  // namespace

std::optional<std::string_view> extensionFromAddress(std::string_view address) {
  // The path is what comes before the query or the fragment; its last
  // segment's extension is what a server names the file by.
  const std::string_view path = address.substr(0, address.find_first_of("?#"));
  const std::size_t scheme = path.find("://");
  const std::size_t pathStart = path.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (pathStart == std::string_view::npos) return std::nullopt;
  const std::string_view segment = path.substr(path.rfind('/') + 1);
  const std::size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view extension = segment.substr(dot + 1);
  // The table's own entry is returned, not a view into `address`, so the result is lower case and
  // outlives the address.
  for (const std::string_view known : kAudioExtensions) {
    if (equalsNoCase(extension, known)) return known;
  }
  return std::nullopt;
}

std::optional<std::string_view> extensionFromContentType(std::string_view contentType) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"audio/mpeg", "mp3"},
      {"audio/mp3", "mp3"},
      {"audio/mpeg3", "mp3"},
      {"audio/x-mpeg", "mp3"},
      {"audio/x-mp3", "mp3"},
      {"audio/mp4", "m4a"},
      {"audio/x-m4a", "m4a"},
      {"audio/m4a", "m4a"},
      {"audio/aac", "aac"},
      {"audio/x-aac", "aac"},
      {"audio/aacp", "aac"},
      {"audio/flac", "flac"},
      {"audio/x-flac", "flac"},
      {"audio/ogg", "ogg"},
      {"audio/vorbis", "ogg"},
      {"application/ogg", "ogg"},
      {"audio/opus", "opus"},
      {"audio/wav", "wav"},
      {"audio/x-wav", "wav"},
      {"audio/wave", "wav"},
      {"audio/vnd.wave", "wav"},
      {"audio/x-ms-wma", "wma"},
      {"audio/ape", "ape"},
      {"audio/x-ape", "ape"},
      {"audio/x-monkeys-audio", "ape"},
      {"audio/amr", "amr"},
      {"audio/midi", "mid"},
      {"audio/x-midi", "mid"},
      {"audio/mid", "mid"},
      {"audio/x-pn-realaudio", "ra"},
      {"audio/x-realaudio", "ra"},
      {"audio/vnd.rn-realaudio", "ra"},
      {"application/vnd.rn-realmedia", "rm"},
  };
  const std::string_view type = mediaType(contentType);
  for (const auto& [name, extension] : kTypes) {
    if (equalsNoCase(type, name)) return extension;
  }
  return std::nullopt;
}

std::optional<std::string_view> extensionFromFirstBytes(std::string_view head) {
  using namespace std::string_view_literals;
  if (hasAt(head, 0, "ID3")) return "mp3";
  if (head.size() >= 2 && byteAt(head, 0) == 0xFF && (byteAt(head, 1) & 0xE0) == 0xE0) {
    // Eleven set bits start an MPEG audio frame; its layer bits are never 00
    // there, while an ADTS (AAC) frame has twelve set bits and layer 00.
    const unsigned layer = (byteAt(head, 1) >> 1) & 0x3;
    // FF FB gives layer (0xFB >> 1) & 3 = 1, an mp3. FF F1 gives layer 0 with a high nibble of F,
    // an aac. FF E1 is neither and falls through to the checks below.
    if (layer != 0) return "mp3";
    if ((byteAt(head, 1) & 0xF0) == 0xF0) return "aac";
  }
  if (hasAt(head, 0, "fLaC")) return "flac";
  // An Ogg page header is 27 bytes and a one-entry segment table follows it, so the first packet
  // starts at byte 28.
  if (hasAt(head, 0, "OggS")) return hasAt(head, 28, "OpusHead") ? "opus" : "ogg";
  if (hasAt(head, 0, "RIFF") && hasAt(head, 8, "WAVE")) return "wav";
  if (hasAt(head, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv)) {
    return "wma";
  }
  // "ftyp" follows the box's four-byte size.
  if (hasAt(head, 4, "ftyp")) return "m4a";
  if (hasAt(head, 0, "MAC ")) return "ape";
  if (hasAt(head, 0, "#!AMR")) return "amr";
  if (hasAt(head, 0, "MThd")) return "mid";
  if (hasAt(head, 0, ".ra\xFD")) return "ra";
  if (hasAt(head, 0, ".RMF")) return "rm";
  return std::nullopt;
}

bool isPageType(std::string_view contentType) {
  const std::string_view type = mediaType(contentType);
  return equalsNoCase(type, "text/html") || equalsNoCase(type, "text/plain") ||
         equalsNoCase(type, "application/xhtml+xml");
}

bool looksLikePage(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty() && isBlank(head.front())) head.remove_prefix(1);
  return startsWithNoCase(head, "<!doctype") || startsWithNoCase(head, "<html");
}

std::optional<std::string_view> songExtension(std::string_view address,
                                              std::string_view contentType, std::string_view head) {
  // Pages are refused before the address is read, so a link ending in .mp3 that answers with an
  // HTML page is still not kept.
  if (head.empty() || isPageType(contentType) || looksLikePage(head)) return std::nullopt;
  if (const auto extension = extensionFromAddress(address)) return extension;
  if (const auto extension = extensionFromContentType(contentType)) return extension;
  return extensionFromFirstBytes(head);
}
