// runCli: mernalt-lirvane-cli without its platform's main, so that the tests
// run exactly what the program runs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_download.h"
#include "playlist/playlist_fetch.h"
#include "regex/regex_object.h"

inline constexpr int kExitAllFetched = 0;  // every account done, songs or not
inline constexpr int kExitFailed = 1;      // a fetch, a write or a song failed, none for --output,
                                           // or a download was interrupted
inline constexpr int kExitBadUsage = 2;    // nothing was fetched

// Runs the program for `arguments` (UTF-8, without the program's name; see
// parseCommandLine) and returns its exit status.
//
// Each account is fetched once, in the order given, as GBK: trimming and
// encoding it is fetchPlaylist's job. Songs go out as the fetch reads them,
// a batch at a time, so that no account's songs are ever held whole: to
// `out`, or, with --output, to a temporary file that replaces that file once
// every account has been fetched (see AtomicFile). The file is written also
// when some fetch failed, and left as it was when every one failed. A write
// that fails ends the run with kExitFailed after that account's closing
// status, with one line on `err`, fetching no further account. `err` gets,
// per account, "QQ:<account>获取中.." and then the window's closing status,
// and in the end how many songs the playlist left out, if any; every line
// there has its control characters as spaces. --help and --version write to `out`; a usage
// error writes its problem and the synopsis to `err` and fetches nothing.
// Everything is UTF-8.
//
// With --download the listing runs as without it, standard output and --output
// alike; once it is complete, every song listed (of the accounts fetched, in
// order) is downloaded as downloadListed says. Nothing is downloaded when the
// listing ended the run (a failed write, no account fetched into --output).
// The exit status is then kExitFailed when any song failed or the download
// was interrupted, else the listing's.
//
// `settings` holds the service's address: the program passes the defaults,
// the tests a loopback server. The program has no way to change it.
// `download` is what a download takes from the surroundings (see
// DownloadSurroundings).
int runCli(const std::vector<std::string>& arguments, RegexObject& regex,
           const FetchSettings& settings, std::ostream& out, std::ostream& err,
           const DownloadSurroundings& download = {});
