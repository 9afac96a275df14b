// DownloadProgress: how far a download has come and how long it may still
// take, from what its observer receives. No words: download_texts.h words it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "download/download.h"

class DownloadProgress {
 public:
  explicit DownloadProgress(std::size_t songs);

  // What DownloadObserver::progressed and songFinished receive.
  void moved(std::span<const SongProgress> songs);
  void finished(std::size_t index, const SongResult& result);

  // The share done, from 0 to 1. Every song weighs the same: one that ended
  // counts whole, a running one by its bytes when its size is known, any
  // other not at all. The whole download's size is never known up front (a
  // song's size comes with its answer), so bytes alone cannot say it.
  double fraction() const;

  // The bytes still to come at `bytesPerSecond`. A song whose size is not
  // known yet is counted as large as the songs whose sizes are (saved ones
  // and running ones) are on average. None while no size is known, or
  // nothing moves.
  std::optional<std::chrono::seconds> timeLeft(double bytesPerSecond) const;

 private:
  struct Song {
    std::uint64_t received = 0;
    std::uint64_t size = 0;  // 0: not known
    bool ended = false;
  };
  std::vector<Song> songs_;
  std::uint64_t savedBytes_ = 0;  // of the songs saved, for the average size
  std::size_t saved_ = 0;
};
