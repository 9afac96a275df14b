/*
 * Fetches one song with libcurl into a .part file, checks the answer, and renames the finished
 * file to its final name. prepare() opens any earlier .part and points the easy handle's header,
 * body and pre-request callbacks at this object. libcurl then feeds headerLine(), which keeps the
 * latest Content-Range, and body(), which checks the answer once, enforces the size cap and holds
 * bytes until decide() finds an extension. A callback refuses by setting failure_ and returning
 * false, which ends the transfer. finish() or abandon() then turns failure_ or the libcurl code
 * into a SongResult through conclude(), and a resume the server will not honour sets startOver_
 * instead.
 */
#include "download/song_transfer.h"

#include <charconv>
#include <utility>

#include "common/utf8_path.h"
#include "download/audio_type.h"
#include "playlist/http_get.h"
#include "playlist/playlist_pattern.h"
#include "playlist/proxy_option.h"

namespace {

// The numbers of a Content-Range header; last is inclusive, so "bytes 100-199/200" covers 100
// bytes and reaches the file's end.
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
};

// Only `text` is folded, and only ASCII letters, so `lowerPrefix` must already be lowercase:
// "Content-Range:" matches "content-range:".
bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    const char c = text[i];
    if (((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c) != lowerPrefix[i]) return false;
  }
  return true;
}

// Header lines arrive with their CR LF, so the end also drops line breaks; the front drops only
// spaces and tabs.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Reads a number and the character after it off the front of `text`.
bool readNumber(std::string_view& text, std::uint64_t& number, char after) {
  // from_chars takes digits only (no sign, no blank) and fails when the number overflows 64 bits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must be followed by `after`; reaching the end of `text` instead also fails.
  if (error != std::errc() || end == text.data() + text.size() || *end != after) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

// "bytes FIRST-LAST/TOTAL"; nullopt for anything else, "*" for either part
// included (a server that does not say exactly is not continued from).
std::optional<ContentRange> parseContentRange(std::string_view value) {
  if (!startsWithNoCase(value, "bytes ")) return std::nullopt;
  // 6 is the length of "bytes "; "bytes 100-199/200" gives {100, 199, 200}, while "*" fails
  // from_chars and gives nullopt.
  value = trimmed(value.substr(6));
  ContentRange range;
  std::string_view rest = value;
  if (!readNumber(rest, range.first, '-') || !readNumber(rest, range.last, '/')) {
    return std::nullopt;
  }
  const auto [totalEnd, totalError] =
      std::from_chars(rest.data(), rest.data() + rest.size(), range.total);
  // The total must run exactly to the end, so anything after it rejects the header.
  if (totalError != std::errc() || totalEnd != rest.data() + rest.size()) return std::nullopt;
  return range;
}

// Whether a failure leaves the .part for a later run to continue: yes when
// the song may still come whole another time; no when its bytes are of no
// use (not music, too large) or the disk is the trouble.
bool keepsPart(SongOutcome outcome) {
  switch (outcome) {
    case SongOutcome::kNotAudio:
    case SongOutcome::kTooLarge:
    case SongOutcome::kDiskFull:
    case SongOutcome::kCannotWrite:
      return false;
    default:
      return true;
  }
}

// Only the outcome is set; every other field keeps SongResult's defaults.
SongResult resultOf(SongOutcome outcome) {
  SongResult result;
  result.outcome = outcome;
  return result;
}

}  // namespace

// settings, runBytes and pacer are held by reference, so each must outlive the transfer.
SongTransfer::SongTransfer(std::size_t index, SongPlace place, const DownloadSettings& settings,
                           std::uint64_t& runBytes, ProgressPacer& pacer, Clock::time_point now)
    : index_(index),
      place_(std::move(place)),
      settings_(settings),
      runBytes_(runBytes),
      pacer_(pacer),
      watch_(settings.http, now) {}

SongTransfer::~SongTransfer() = default;

std::filesystem::path SongTransfer::partPath() const {
  return place_.folder / pathFromUtf8(place_.names.partName);
}

std::optional<SongResult> SongTransfer::prepare(bool mayResume) {
  // kNotFound is the usual case; an open .part is written in place rather than recreated.
  if (const std::optional<FileError> error = part_.openExisting(partPath())) {
    // Nothing there is the usual case; anything else at the name (a link, a
    // folder) is never written through, nor removed.
    if (error->kind != FileError::Kind::kNotFound) {
      failWriting(*error);
      // Not concluded: the file at the name was never ours, so nothing is removed.
      return failure_;
    }
  } else {
    // Set only once a file is open, so conclude() only ever removes files this transfer opened or
    // created.
    partIsOurs_ = true;
    // Without `mayResume` the part stays open with resumeFrom_ 0, and decide() empties it before
    // writing.
    if (mayResume && part_.size() > 0) {
      resumeFrom_ = part_.size();
      received_ = resumeFrom_;
      // head_ takes the file's first bytes from the .part, so the sniff in decide() sees the
      // song's start rather than the resumed middle.
      if (const std::optional<FileError> readError = part_.readStart(head_, kSniffBytes)) {
        failWriting(*readError);
        return conclude(*failure_);
      }
    }
  }
  easy_.reset(curl_easy_init());
  // kBroken keeps the .part, so a set-up failure does not lose earlier bytes.
  if (!easy_ || !configure()) return conclude(resultOf(SongOutcome::kBroken));
  return std::nullopt;
}

bool SongTransfer::configure() {
  CURL* easy = easy_.get();
  const std::string userAgent(kUserAgent);
  // An open-ended range from the first missing byte: a 5000-byte .part asks for "5000-".
  const std::string range = std::to_string(resumeFrom_) + "-";
  // libcurl copies every string it is given.
  return curl_easy_setopt(easy, CURLOPT_URL, place_.url.c_str()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, allowedHttpProtocols()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, allowedHttpProtocols()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK &&
         // As for the playlist fetch: the system's proxy.
         setSystemProxy(easy, place_.url) &&
         curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                          static_cast<long>(settings_.http.connectTimeout.count())) == CURLE_OK &&
         (resumeFrom_ == 0 || curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str()) == CURLE_OK) &&
         curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onRequestReady) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PREREQDATA, this) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PRIVATE, this) == CURLE_OK;
}

// libcurl calls this just before the request goes out; outcomeOf() uses requestSent_ to tell a
// refused scheme from a bad reply.
int SongTransfer::onRequestReady(void* self, char*, char*, int, int) {
  auto& transfer = *static_cast<SongTransfer*>(self);
  transfer.requestSent_ = true;
  transfer.watch_.requestSent(Clock::now());
  return CURL_PREREQFUNC_OK;
}

// Returning the full count means header lines never end the transfer; their bytes still count as
// activity for the watch.
std::size_t SongTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<SongTransfer*>(self);
  transfer.watch_.arrived(size * count, Clock::now());
  transfer.headerLine(std::string_view(data, size * count));
  return size * count;
}

std::size_t SongTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<SongTransfer*>(self);
  transfer.watch_.arrived(size * count, Clock::now());
  // Anything but the full count makes libcurl end the transfer.
  return transfer.body(std::string_view(data, size * count)) ? size * count : 0;
}

void SongTransfer::headerLine(std::string_view line) {
  // Each answer (a redirect's too) starts with its status line.
  if (line.starts_with("HTTP/")) contentRange_.clear();
  // 14 is the length of "content-range:".
  if (startsWithNoCase(line, "content-range:")) contentRange_ = trimmed(line.substr(14));
}

bool SongTransfer::body(std::string_view bytes) {
  // Counted before any check, so refused bytes still count toward the run.
  runBytes_ += bytes.size();
  // The first body chunk comes after all of the final answer's headers, so the answer is checked
  // once, here.
  if (!answerChecked_ && !checkAnswer()) return false;
  // Remaining room is computed without overflow: with a cap of 100 and 90 received, a 20-byte
  // chunk exceeds the 10 left. received_ includes resumed bytes.
  if (bytes.size() > settings_.maxSongBytes - std::min(received_, settings_.maxSongBytes)) {
    return fail(SongOutcome::kTooLarge);
  }
  received_ += bytes.size();
  progressChanged_ = true;
  pacer_.changed();
  if (extension_) {
    if (const std::optional<FileError> error = part_.append(bytes)) return failWriting(*error);
    return true;
  }
  // Until the song is known to be music, bytes wait in pending_ and the first kSniffBytes also go
  // to head_.
  pending_.append(bytes);
  if (head_.size() < kSniffBytes) head_.append(bytes.substr(0, kSniffBytes - head_.size()));
  // Decides as soon as head_ is full; a shorter body is decided in finish().
  return head_.size() < kSniffBytes || decide();
}

bool SongTransfer::checkAnswer() {
  answerChecked_ = true;
  long status = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  const char* type = nullptr;
  if (curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    contentType_ = type;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);

  // Runs first because a 200 resets the resume state the checks below rely on.
  if (resumeFrom_ > 0 && !acceptResume(status, length)) return false;
  // A 206 passes only when acceptResume() took it up.
  if (status != 200 && !(status == 206 && resumed_)) return fail(SongOutcome::kHttpStatus, status);
  // The total from Content-Range wins over Content-Length, which on a 206 is only the rest.
  if (!expected_ && length >= 0) expected_ = static_cast<std::uint64_t>(length);
  if (expected_ && *expected_ > settings_.maxSongBytes) return fail(SongOutcome::kTooLarge);
  // A page is refused before its body is read at all.
  if (isPageType(contentType_)) return fail(SongOutcome::kNotAudio);
  return true;
}

bool SongTransfer::acceptResume(long status, curl_off_t length) {
  if (status == 206) {
    const std::optional<ContentRange> range = parseContentRange(contentRange_);
    // .part of 5000 bytes: "bytes 5000-9999/10000" with length 5000 is accepted and expected_
    // becomes 10000.
    if (range && range->first == resumeFrom_ && range->last + 1 == range->total &&
        (length < 0 || static_cast<std::uint64_t>(length) == range->total - range->first)) {
      resumed_ = true;
      expected_ = range->total;
      return true;
    }
    startOver_ = true;
    return false;
  }
  if (status == 416) {  // the .part is not a start of what the server has now
    startOver_ = true;
    return false;
  }
  // head_ is cleared because it held the old .part's start; resumeFrom_ 0 makes decide() truncate
  // the file.
  if (status == 200) {
    // The whole song again: it goes into the same .part from its start.
    resumeFrom_ = 0;
    received_ = 0;
    head_.clear();
  }
  // Other statuses pass here and are refused by checkAnswer()'s status check.
  return true;
}

bool SongTransfer::decide() {
  // Judged from the listed address, the content type and the first bytes.
  extension_ = songExtension(place_.address, contentType_, head_);
  if (!extension_) return fail(SongOutcome::kNotAudio);
  if (!part_.isOpen()) {
    if (const std::optional<FileError> error = part_.create(partPath())) return failWriting(*error);
    partIsOurs_ = true;
  } else if (resumeFrom_ == 0 && part_.size() > 0) {
    if (const std::optional<FileError> error = part_.truncate()) return failWriting(*error);
  }
  if (const std::optional<FileError> error = part_.append(pending_)) return failWriting(*error);
  pending_.clear();
  // Frees the buffer; later bytes go straight to the .part.
  pending_.shrink_to_fit();
  return true;
}

// Returns false so a callback can return its result directly and end the transfer.
bool SongTransfer::fail(SongOutcome why, long status) {
  failure_ = resultOf(why);
  failure_->httpStatus = status;
  return false;
}

bool SongTransfer::failWriting(const FileError& error) {
  failure_ = resultOf(error.kind == FileError::Kind::kDiskFull ? SongOutcome::kDiskFull
                                                               : SongOutcome::kCannotWrite);
  failure_->systemReason = error.reason;
  return false;
}

SongResult SongTransfer::conclude(SongResult result) {
  if (!partIsOurs_) return result;
  // The size is read before the file is closed.
  const std::uint64_t size = part_.size();
  part_.close();
  if (keepsPart(result.outcome)) {
    result.file = partPath();
    result.bytes = size;
  } else {
    removeFile(partPath());
  }
  return result;
}

SongOutcome SongTransfer::outcomeOf(CURLcode code) const {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // Before any request, the address's scheme; after one, either a
      // redirect to a scheme we refuse or an answer without an HTTP status
      // line, which libcurl takes for HTTP/0.9.
      long status = 0;
      curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
      // A redirect has a status of 300 or more, so a low status after a request means a bad reply.
      return requestSent_ && status < 300 ? SongOutcome::kInvalidResponse
                                          : SongOutcome::kInvalidAddress;
    }
    case CURLE_URL_MALFORMAT:
      return SongOutcome::kInvalidAddress;
    case CURLE_WEIRD_SERVER_REPLY:
      return SongOutcome::kInvalidResponse;
    case CURLE_TOO_MANY_REDIRECTS:
      return SongOutcome::kTooManyRedirects;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return SongOutcome::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return SongOutcome::kTimedOut;
    default:
      return SongOutcome::kBroken;
  }
}

SongResult SongTransfer::finish(CURLcode code) {
  // A callback's refusal makes libcurl report its own error, so failure_ is checked before `code`.
  if (failure_) return conclude(*failure_);
  // An empty result with the .part untouched, for the next attempt.
  if (startOver_) return {};
  if (code != CURLE_OK) return conclude(resultOf(outcomeOf(code)));
  // An answer without a body (a 404 with nothing after its headers, say) is
  // checked only now.
  if (!answerChecked_ && !checkAnswer()) return startOver_ ? SongResult{} : conclude(*failure_);
  // Decides for bodies shorter than kSniffBytes, an empty one included.
  if (!extension_ && !decide()) return conclude(*failure_);
  // received_ counts resumed bytes, so it is compared with the whole size: 9000 of 10000 gives
  // kBroken and keeps the .part.
  if (expected_ && received_ != *expected_) return conclude(resultOf(SongOutcome::kBroken));
  if (const std::optional<FileError> error = part_.close()) {
    failWriting(*error);
    return conclude(*failure_);
  }
  const std::filesystem::path file =
      place_.folder / pathFromUtf8(place_.names.stem + "." + std::string(*extension_));
  // Never replaces an existing file at the final name.
  if (const std::optional<FileError> error = renameWithoutReplacing(partPath(), file)) {
    if (error->kind != FileError::Kind::kExists) {
      failWriting(*error);
      return conclude(*failure_);
    }
    // The name was taken while the song came: it is in the folder already.
    removeFile(partPath());
    partIsOurs_ = false;
    SongResult skipped = resultOf(SongOutcome::kSkipped);
    skipped.file = file;
    return skipped;
  }
  // The .part no longer exists under its name, so nothing may remove it later.
  partIsOurs_ = false;
  SongResult done = resultOf(SongOutcome::kDone);
  done.file = file;
  done.bytes = received_;
  done.resumed = resumed_;
  return done;
}

SongResult SongTransfer::abandon(SongOutcome why) {
  // A callback's failure wins over the reason given.
  if (failure_) return conclude(*failure_);
  return conclude(resultOf(why));
}

std::optional<SongProgress> SongTransfer::takeProgress() {
  if (!progressChanged_) return std::nullopt;
  progressChanged_ = false;
  // 0 stands for an unknown whole size.
  return SongProgress{index_, received_, expected_.value_or(0)};
}
