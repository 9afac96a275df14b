// downloadSongs: the listed songs saved into one folder, several at a time.
//
// For each song, in list order:
//  1. Its file name comes from its name (see songFileNames): safe on Windows
//     and Linux, inside the folder, distinct within the download.
//  2. When the folder already holds the song, as <name>.<ext> for any audio
//     extension, it is skipped: nothing is requested.
//  3. Its address is checked by the rule of "打开歌曲地址" (http and https
//     only) and requested, with at most kMaxRedirects redirects, each to http
//     or https. When a <name>.<ext>.part from an earlier run is there (see
//     below), only the rest is asked for ("Range: bytes=N-"); it is kept
//     when the server answers 206 with a matching Content-Range, otherwise
//     the song starts over in the same file.
//  4. The answer must be music: an HTML or text page (by its type or its
//     first bytes), an empty body or one of no known audio kind fails. The
//     extension comes from the address, else the Content-Type, else the
//     first bytes (audio_type.h).
//  5. The body goes into the .part file, which is renamed to <name>.<ext>
//     once it is complete and as long as the Content-Length or Content-Range
//     said. Nothing is ever written through a link, and no file is ever
//     replaced: a final name taken meanwhile makes the song "skipped".
//
// The .part file: its name is known before the request, so that a later run
// finds it: <name>.<ext>.part when the address ends in an audio extension,
// else <name>.part. A new .part is created only once the answer's headers
// and first kSniffBytes bytes (or the whole body, when shorter) are in and
// show music, so a page or a failed request leaves no file; until then the
// bytes wait in memory. It is created exclusively (never where anything, a
// link included, is at the name) and an existing one is opened without
// following links.
//
// What is left in the folder after a song fails:
//  - the .part stays after kCannotConnect, kTimedOut, kBroken, kHttpStatus,
//    kInvalidResponse, kTooManyRedirects, kInvalidAddress and kCancelled, so
//    that running the download again continues it;
//  - it is removed after kNotAudio, kTooLarge, kDiskFull and kCannotWrite.
//
// Threads: downloadSongs runs the whole download on the thread that calls it
// and calls the observer on that thread only. Only DownloadCancel::cancel()
// may be called from other threads. Any number of downloads may run at once
// on different threads, each with its own observer and cancel object.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "download/download_song.h"
#include "playlist/http_limits.h"

// Transfers at once: the default and the most.
inline constexpr int kDefaultDownloadJobs = 4;
inline constexpr int kMostDownloadJobs = 8;
// The largest song accepted.
inline constexpr std::uint64_t kMaxSongBytes = 512ull * 1024 * 1024;

struct DownloadSettings {
  // Transfers at once; a value below 1 counts as 1, above kMostDownloadJobs
  // as kMostDownloadJobs. A transfer that ends makes room for the next song
  // at once.
  int jobs = kDefaultDownloadJobs;
  // Each song's transfer follows the rules of the playlist fetch: the
  // connect time-out, and the stall, low-speed and ceiling rules of
  // TransferWatch, each counted for that song alone (so the 10-minute
  // ceiling is per song). maxBodyBytes is not used: see maxSongBytes.
  HttpLimits http;
  // A song larger than this fails with kTooLarge (its Content-Length or
  // Content-Range tells before anything is written, else the bytes as they
  // come).
  std::uint64_t maxSongBytes = kMaxSongBytes;
  // Progress reaches the observer at most once per this.
  std::chrono::milliseconds progressInterval{100};
};

// How one song ended.
enum class SongOutcome {
  kDone,              // saved as SongResult::file
  kSkipped,           // the folder already holds it (SongResult::file); nothing was fetched
  kInvalidAddress,    // not an http or https address, or a redirect to another scheme
  kCannotConnect,     // host not found, or the connection was refused
  kTimedOut,          // no connection within the connect time-out, a stall, too slow, too long
  kBroken,            // the connection failed part-way, or fewer bytes came than announced
  kHttpStatus,        // an answer other than 200 (or 206 to a resume): SongResult::httpStatus
  kInvalidResponse,   // what came back is not an HTTP answer
  kTooManyRedirects,  // more than kMaxRedirects redirects
  kNotAudio,          // a web or text page, an empty body, or nothing known as music
  kTooLarge,          // larger than DownloadSettings::maxSongBytes
  kDiskFull,          // the disk (or the user's quota) is full
  kCannotWrite,       // a file could not be created, written or renamed: see systemReason
  kCancelled,         // DownloadCancel::cancel() came first
};

struct SongResult {
  SongOutcome outcome = SongOutcome::kCancelled;
  // kHttpStatus: the status of the last answer.
  long httpStatus = 0;
  // kCannotWrite and kDiskFull: the system's own words for what failed, in
  // UTF-8 and in the system's language (strerror on Linux, FormatMessage on
  // Windows), to be shown after the program's own words.
  std::string systemReason;
  // Where the song is: the file written (kDone) or found (kSkipped); for a
  // failure that keeps the .part file, that file; else empty.
  std::filesystem::path file;
  // kDone: the file's size. Otherwise the bytes of the song that are in the
  // .part file kept, or 0.
  std::uint64_t bytes = 0;
  // kDone: the transfer continued an earlier run's .part file.
  bool resumed = false;
};

// One song's progress.
struct SongProgress {
  std::size_t index = 0;       // into the list
  std::uint64_t received = 0;  // bytes of the song so far, resumed ones included
  std::uint64_t size = 0;      // the song's whole size, or 0 while it is unknown
};

// The whole download so far.
struct DownloadTotals {
  std::size_t songs = 0;      // in the list
  std::size_t done = 0;       // saved
  std::size_t skipped = 0;    // already in the folder
  std::size_t failed = 0;     // every other outcome but kCancelled
  std::size_t cancelled = 0;  // cancelled, started or not
  // Bytes of songs received in this run, whether kept or not.
  std::uint64_t bytes = 0;
  // Over the last few seconds (RateMeter::kWindow).
  double bytesPerSecond = 0;

  std::size_t finished() const { return done + skipped + failed + cancelled; }
};

struct DownloadSummary {
  std::vector<SongResult> songs;  // one per song, in list order
  DownloadTotals totals;
  std::chrono::steady_clock::duration elapsed{};
};

// What a download reports, as values with no words in them. Every method is
// called on the thread running downloadSongs, which waits for it to return:
// an observer that hands the values to a window must post them and return
// at once, never wait for the window's thread (which may be waiting for the
// download to end). An observer may call DownloadCancel::cancel(). Every
// method does nothing unless overridden.
class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;

  // Song `index`'s request is about to go out. Not called for a song that
  // needs no request (skipped, invalid address, a .part that cannot be
  // opened) or that a cancel reached first.
  virtual void songStarted(std::size_t index) { (void)index; }

  // What moved since the last call: every running song whose byte count
  // changed, in no particular order (perhaps none), and the totals. Called
  // at most once per DownloadSettings::progressInterval, however many songs
  // run and however the bytes come, when anything changed; never for a song
  // after its songFinished. One last call with the final totals comes after
  // the last songFinished, at once (so perhaps sooner than the interval).
  virtual void progressed(std::span<const SongProgress> songs, const DownloadTotals& totals) {
    (void)songs;
    (void)totals;
  }

  // Song `index` ended, as it happens: exactly once for each song of the
  // list, started or not (songs that a cancel reached before they started
  // end with kCancelled, in list order).
  virtual void songFinished(std::size_t index, const SongResult& result) {
    (void)index;
    (void)result;
  }
};

// Stops a download from any thread. One object per download: once
// cancelled it stays so.
class DownloadCancel {
 public:
  DownloadCancel() = default;
  DownloadCancel(const DownloadCancel&) = delete;
  DownloadCancel& operator=(const DownloadCancel&) = delete;

  // Asks the download using this object to stop. It wakes the download at
  // once (curl_multi_wakeup, no timer), which then ends every transfer,
  // keeps each .part file for a later run and returns. Thread-safe; may be
  // called any number of times, before the download starts (it then fetches
  // nothing) or after it ended (no effect). It takes a lock, so it must not
  // be called from a signal handler: hand the signal to a thread first (a
  // console control handler on Windows already runs on a thread of its own).
  void cancel();
  bool cancelled() const;

 private:
  friend class DownloadRun;
  // The download's libcurl multi handle while it runs, to be woken.
  void attach(void* multi);
  void detach();

  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;  // guards multi_
  void* multi_ = nullptr;
};

// Downloads `songs` into `folder`, which must exist, as described at the
// top. Returns once every song has ended (or the cancel has ended them); the
// summary holds every song's result, in list order.
DownloadSummary downloadSongs(const std::vector<DownloadSong>& songs,
                              const std::filesystem::path& folder, const DownloadSettings& settings,
                              DownloadObserver& observer, DownloadCancel& cancel);
