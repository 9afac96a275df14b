// fetchPlaylist: one fetch of a QQ Zone playlist, free of any window.
//
// It runs on whatever thread calls it (the program's fetch worker) and
// reports through a FetchObserver: the songs in batches, in document order,
// then exactly one outcome. It never waits for anyone but the network.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "common/text.h"
#include "playlist/fetch_outcome.h"
#include "playlist/http_get.h"
#include "playlist/playlist_pattern.h"
#include "playlist/song.h"
#include "regex/regex_object.h"

struct FetchSettings {
  // The account number, percent-encoded, is appended to this. Tests point it
  // at a loopback server.
  Text urlPrefix{kPlaylistUrlPrefix};
  HttpLimits http;
};

// Songs per batch: large enough that handing a batch over costs little per
// song, small enough that the first rows show at once.
inline constexpr std::size_t kSongBatchSize = 256;

// Called on the fetching thread. An observer that hands the calls to another
// thread must not wait for that thread: the fetch goes on as soon as the call
// returns.
class FetchObserver {
 public:
  virtual ~FetchObserver() = default;
  // Up to kSongBatchSize songs, never empty. The first batch of a fetch means
  // that the page held songs.
  virtual void onSongs(std::vector<Song> batch) = 0;
  // The last call of a fetch.
  virtual void onOutcome(const FetchOutcome& outcome) = 0;
};

// One fetch for `account` (GBK, as typed: blanks at both ends are trimmed,
// and every byte that is not A-Z a-z 0-9 - . _ ~ or "#" is percent-encoded;
// "#" ends the address, so the rest is never sent):
//  - a failed transfer or an HTTP status of 400 or more: failed, with why;
//  - an empty page (nothing before the first zero byte): nothing found;
//  - a search that could not run over the page: failed, as searchFailure
//    tells;
//  - otherwise every match of kPlaylistPattern in the page (up to its first
//    zero byte) is reported as a song, then done with the count (0 for a
//    page without songs).
// `regex` is used alone by this call while it runs.
//
// Once `cancel` is true the transfer is abandoned and the observer is not
// called again; the function returns soon after.
// How a fetch ends when the search over its page fails with `status`: a page
// so hostile that it trips the engine's limits is kEngineLimit, anything else
// (no memory) kSearchFailed. Never a page without songs: the list that the
// user has must not be emptied for a page that was not read.
FetchOutcome searchFailure(RegexStatus status);

void fetchPlaylist(const Text& account, RegexObject& regex, const FetchSettings& settings,
                   FetchObserver& observer, const std::atomic<bool>& cancel);
