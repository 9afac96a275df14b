/*
 * Builds the playlist address from an account, downloads it and reports its songs to the observer,
 * followed by one outcome. Control runs through getUrlBytes and then transferFailure; after that,
 * regex.create runs over the page text before its first zero byte, and reportSongs follows. The
 * cancel flag is checked after each step that can take long, so a cancelled fetch makes no further
 * observer call.
 */
#include "playlist/playlist_fetch.h"

#include <optional>
#include <utility>

namespace {

bool isUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Whatever was typed or pasted, the request line stays one line. "#" is left
// alone so that it still ends the address.
Text percentEncoded(const Text& account) {
  // Every byte outside isUnreserved and '#' becomes '%' plus two upper-case hex digits: a space
  // gives "%20" and GBK byte 0xB0 gives "%B0".
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text encoded;
  for (const char c : account) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte) || byte == '#') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// Why the transfer failed, or nothing when the answer is a page to read.
std::optional<FetchOutcome> transferFailure(const HttpResponse& response) {
  // Only kComplete with a status below 400 is a readable page. kBroken and kCancelled both fall
  // through to kBroken below.
  switch (response.outcome) {
    case HttpOutcome::kComplete:
      if (response.status >= 400) {
        return FetchOutcome::failed(FetchFailure::kHttpStatus, response.status);
      }
      return std::nullopt;
    case HttpOutcome::kInvalidAddress:
      return FetchOutcome::failed(FetchFailure::kInvalidAddress);
    case HttpOutcome::kCannotConnect:
      return FetchOutcome::failed(FetchFailure::kCannotConnect);
    case HttpOutcome::kTimedOut:
      return FetchOutcome::failed(FetchFailure::kTimedOut);
    case HttpOutcome::kTooLarge:
      return FetchOutcome::failed(FetchFailure::kTooLarge);
    case HttpOutcome::kInvalidResponse:
      return FetchOutcome::failed(FetchFailure::kInvalidResponse);
    case HttpOutcome::kTooManyRedirects:
      return FetchOutcome::failed(FetchFailure::kTooManyRedirects);
    case HttpOutcome::kBroken:
    case HttpOutcome::kCancelled:
      break;
  }
  return FetchOutcome::failed(FetchFailure::kBroken);
}

// Reports every match of the finished `regex` as songs, in batches.
// False when cancelled part-way.
bool reportSongs(const RegexObject& regex, FetchObserver& observer,
                 const std::atomic<bool>& cancel) {
  // Matches are numbered from 1. Groups 1 to 3 are singer, title and address.
  const std::int32_t songs = regex.matchCount();
  std::vector<Song> batch;
  for (std::int32_t i = 1; i <= songs; ++i) {
    batch.push_back({regex.subMatchText(i, 1), regex.subMatchText(i, 2), regex.subMatchText(i, 3)});
    // A batch goes out at kSongBatchSize songs or at the last match, so 600 songs go as 256, 256
    // and 88.
    if (batch.size() == kSongBatchSize || i == songs) {
      // Checked before each hand-over, so no batch follows a cancel.
      if (cancel) return false;
      observer.onSongs(std::exchange(batch, {}));
      // The moved-out batch leaves an empty vector, which gets its room again.
      batch.reserve(kSongBatchSize);
    }
  }
  return true;
}

}  // namespace

FetchOutcome searchFailure(RegexStatus status) {
  // kLimitExceeded maps to kEngineLimit; any other status maps to kSearchFailed.
  return FetchOutcome::failed(status == RegexStatus::kLimitExceeded ? FetchFailure::kEngineLimit
                                                                    : FetchFailure::kSearchFailed);
}

void fetchPlaylist(const Text& account, RegexObject& regex, const FetchSettings& settings,
                   FetchObserver& observer, const std::atomic<bool>& cancel) {
  if (cancel) return;
  const Text url = settings.urlPrefix + percentEncoded(trimBlanks(account));
  Text page;
  {
    HttpResponse response = getUrlBytes(url, settings.http, &cancel);
    if (cancel) return;
    if (const std::optional<FetchOutcome> failure = transferFailure(response)) {
      observer.onOutcome(*failure);
      return;
    }
    // The scope ends here, so the response and its body are gone before the search starts.
    page = beforeFirstZero(std::move(response.body));  // a large playlist is never held twice
  }
  if (page.empty()) {
    observer.onOutcome(FetchOutcome::nothingFound());
    return;
  }

  // The page is moved into the regex. A failed search is reported only if the fetch was not
  // cancelled meanwhile.
  if (!regex.create(Text(kPlaylistPattern), std::move(page))) {
    if (!cancel) observer.onOutcome(searchFailure(regex.status()));
    return;
  }
  // Cancel is checked again after the last batch, so a fetch cancelled late reports no outcome.
  if (!reportSongs(regex, observer, cancel) || cancel) return;
  observer.onOutcome(FetchOutcome::done(regex.matchCount()));
}
