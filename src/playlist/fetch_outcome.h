// FetchOutcome: how one playlist fetch ended, as a value with no words in it.
// The window turns it into the text the user reads.
#pragma once

#include <cstdint>

enum class FetchFailure {
  kCannotConnect,     // host not found or connection refused
  kTimedOut,          // no connection in time, or the answer stalled
  kBroken,            // the connection or the answer failed part-way
  kTooLarge,          // the answer went over the size cap
  kHttpStatus,        // the service answered with a status of 400 or more
  kInvalidAddress,    // the account text cannot make a request address
  kEngineLimit,       // the page tripped the regular-expression engine's limits
  kInvalidResponse,   // what the service sent back is not an HTTP answer
  kTooManyRedirects,  // the service redirected more often than allowed
  kSearchFailed,      // the search over the page failed for another reason (memory)
  kCannotStart,       // the fetch could not be started at all (no thread)
};

struct FetchOutcome {
  enum class Kind {
    kDone,          // the page was read: `songs` songs were reported before this
    kNothingFound,  // the service sent an empty page (or one starting with a zero byte)
    kFailed,        // see `failure`; no song was reported
  };

  Kind kind = Kind::kNothingFound;
  std::int32_t songs = 0;                        // kDone
  FetchFailure failure = FetchFailure::kBroken;  // kFailed
  long httpStatus = 0;                           // kFailed with kHttpStatus

  bool operator==(const FetchOutcome&) const = default;

  static FetchOutcome done(std::int32_t songs) { return {Kind::kDone, songs}; }
  static FetchOutcome nothingFound() { return {Kind::kNothingFound}; }
  static FetchOutcome failed(FetchFailure why, long httpStatus = 0) {
    return {Kind::kFailed, 0, why, httpStatus};
  }
};
