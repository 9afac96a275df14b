// SongTransfer: one song's request, the checks on its answer and its .part
// file. Internal to lirvane_download; DownloadRun drives it on the download's
// thread, which is also where libcurl calls its callbacks.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "download/download.h"
#include "download/part_file.h"
#include "download/progress_pacer.h"
#include "download/song_names.h"
#include "playlist/transfer_watch.h"

// Where one song goes and what is asked for.
struct SongPlace {
  std::filesystem::path folder;
  SongFileNames names;
  std::string address;  // as listed (UTF-8)
  std::string url;      // the address as sent (utf8AddressToOpen)
};

class SongTransfer {
 public:
  using Clock = std::chrono::steady_clock;

  // `runBytes` counts every body byte of the download; `pacer` hears of
  // every change worth reporting. Both outlive the transfer.
  SongTransfer(std::size_t index, SongPlace place, const DownloadSettings& settings,
               std::uint64_t& runBytes, ProgressPacer& pacer, Clock::time_point now);
  ~SongTransfer();
  SongTransfer(const SongTransfer&) = delete;
  SongTransfer& operator=(const SongTransfer&) = delete;

  // Opens the .part file of an earlier run, if there is one (continuing it
  // when `mayResume`, else to start over in it), and sets the request up.
  // When the song cannot start, its result.
  std::optional<SongResult> prepare(bool mayResume);

  std::size_t index() const { return index_; }
  CURL* handle() const { return easy_.get(); }
  TransferWatch& watch() { return watch_; }

  // libcurl ended the transfer with `code`: the song's result, unless
  // startOver() says to run it again.
  SongResult finish(CURLcode code);
  // The download ends the transfer itself (a cancel, a transfer rule).
  SongResult abandon(SongOutcome why);
  // After finish(): the server did not take up the resume in a usable way
  // (a 206 for other bytes, 416), so the song goes again from its start.
  bool startOver() const { return startOver_; }

  // The song's progress when it changed since the last call.
  std::optional<SongProgress> takeProgress();

 private:
  struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
  static int onRequestReady(void* self, char*, char*, int, int);

  bool configure();
  void headerLine(std::string_view line);
  bool body(std::string_view bytes);
  bool checkAnswer();
  bool acceptResume(long status, curl_off_t length);
  bool decide();
  bool fail(SongOutcome why, long status = 0);
  bool failWriting(const FileError& error);
  SongResult conclude(SongResult result);
  SongOutcome outcomeOf(CURLcode code) const;
  std::filesystem::path partPath() const;

  std::size_t index_;
  SongPlace place_;
  const DownloadSettings& settings_;
  std::uint64_t& runBytes_;
  ProgressPacer& pacer_;
  TransferWatch watch_;
  std::unique_ptr<CURL, EasyDeleter> easy_;

  PartFile part_;
  bool partIsOurs_ = false;       // opened or created by this transfer
  std::uint64_t resumeFrom_ = 0;  // bytes of the .part the request continues
  bool resumed_ = false;          // the server took up the resume

  bool requestSent_ = false;
  bool answerChecked_ = false;
  std::string contentRange_;  // of the latest answer's headers
  std::string contentType_;
  std::optional<std::uint64_t> expected_;  // the song's whole size, when told

  std::string head_;     // the song's first bytes, up to kSniffBytes
  std::string pending_;  // body bytes held until the song is known to be music
  std::optional<std::string_view> extension_;  // set once it is

  std::uint64_t received_ = 0;  // bytes of the song so far
  bool progressChanged_ = false;
  std::optional<SongResult> failure_;  // set when a callback ends the transfer
  bool startOver_ = false;
};
