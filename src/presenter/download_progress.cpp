/*
 * Keeps one record per song of bytes received, size and whether it ended, updated by moved() and
 * finished(). fraction() and timeLeft() read those records. finished() also totals the saved
 * songs, so their sizes still feed the average size once they no longer count as running.
 */
#include "presenter/download_progress.h"

#include <cmath>

DownloadProgress::DownloadProgress(std::size_t songs) : songs_(songs) {}

void DownloadProgress::moved(std::span<const SongProgress> songs) {
  for (const SongProgress& progress : songs) {
    if (progress.index >= songs_.size()) continue;
    Song& song = songs_[progress.index];
    song.received = progress.received;
    song.size = progress.size;
  }
}

void DownloadProgress::finished(std::size_t index, const SongResult& result) {
  // A repeat report for the same index is ignored, so each song adds to saved_ and savedBytes_ at
  // most once.
  if (index >= songs_.size() || songs_[index].ended) return;
  songs_[index].ended = true;
  if (result.outcome == SongOutcome::kDone) {
    savedBytes_ += result.bytes;
    ++saved_;
  }
}

double DownloadProgress::fraction() const {
  if (songs_.empty()) return 1;
  double done = 0;
  for (const Song& song : songs_) {
    if (song.ended) {
      done += 1;
    } else if (song.size > 0) {
      done += std::fmin(static_cast<double>(song.received) / static_cast<double>(song.size), 1.0);
    }
  }
  return done / static_cast<double>(songs_.size());
}

std::optional<std::chrono::seconds> DownloadProgress::timeLeft(double bytesPerSecond) const {
  // The negated comparison also rejects NaN.
  if (!(bytesPerSecond > 0)) return std::nullopt;
  double knownBytes = static_cast<double>(savedBytes_);
  std::size_t known = saved_;
  for (const Song& song : songs_) {
    if (!song.ended && song.size > 0) {
      knownBytes += static_cast<double>(song.size);
      ++known;
    }
  }
  if (known == 0) return std::nullopt;
  const double averageSize = knownBytes / static_cast<double>(known);

  double remaining = 0;
  for (const Song& song : songs_) {
    if (song.ended) continue;
    // Example: saved songs of 4 MB and 6 MB plus a running one of 8 MB give an average of 18 / 3 =
    // 6 MB, which is used for each song whose size is unknown.
    const double size = song.size > 0 ? static_cast<double>(song.size) : averageSize;
    remaining += std::fmax(size - static_cast<double>(song.received), 0.0);
  }
  return std::chrono::seconds(static_cast<long long>(std::ceil(remaining / bytesPerSecond)));
}
