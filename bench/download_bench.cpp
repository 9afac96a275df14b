// The download against a loopback server that sends every connection at a
// fixed rate, as a music host does: 100 songs of 2 MB at 4 MB/s each. For 1,
// 4 and 8 transfers at once it measures the wall time against the ideal,
// total bytes / (jobs x rate), and the wall and CPU time against the curl
// command-line program (`curl --parallel --parallel-max N`) fetching the same
// addresses in the same run.
//
// The server runs in a process of its own, so that the CPU time of this
// process is the download's alone, as curl's is its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "download/download.h"
#include "support/scratch_folder.h"
#include "support/song_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSongs = 100;
constexpr std::size_t kSongBytes = 2'000'000;
constexpr std::uint64_t kBytesPerSecond = 4'000'000;

std::uint16_t g_port = 0;

std::vector<std::string> songAddresses() {
  std::vector<std::string> addresses;
  for (std::size_t i = 1; i <= kSongs; ++i) {
    addresses.push_back("http://127.0.0.1:" + std::to_string(g_port) + "/songs/" +
                        std::to_string(i) + ".mp3");
  }
  return addresses;
}

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double cpuSeconds(const rusage& usage) { return seconds(usage.ru_utime) + seconds(usage.ru_stime); }

// True when the folder holds every song, whole.
bool holdsEverySong(const fs::path& folder) {
  std::size_t songs = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.file_size() != kSongBytes) return false;
    ++songs;
  }
  return songs == kSongs;
}

struct Measured {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  bool complete = false;
};

Measured runOurs(int jobs, const fs::path& folder) {
  std::vector<DownloadSong> songs;
  std::size_t number = 0;
  for (const std::string& address : songAddresses()) {
    songs.push_back({"song " + std::to_string(++number), address});
  }
  DownloadSettings settings;
  settings.jobs = jobs;
  DownloadObserver quiet;
  DownloadCancel cancel;
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_SELF, &before);
  const Clock::time_point start = Clock::now();
  const DownloadSummary summary = downloadSongs(songs, folder, settings, quiet, cancel);
  const std::chrono::duration<double> wall = Clock::now() - start;
  getrusage(RUSAGE_SELF, &after);
  return {wall.count(), cpuSeconds(after) - cpuSeconds(before),
          summary.totals.done == kSongs && holdsEverySong(folder)};
}

Measured runCurl(int jobs, const fs::path& folder) {
  std::vector<std::string> arguments = {"curl",
                                        "--silent",
                                        "--no-progress-meter",
                                        "--noproxy",
                                        "*",
                                        "--parallel",
                                        "--parallel-immediate",
                                        "--parallel-max",
                                        std::to_string(jobs),
                                        "--output-dir",
                                        folder.string(),
                                        "--remote-name-all"};
  for (const std::string& address : songAddresses()) arguments.push_back(address);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Its progress meter goes nowhere: the benchmark's output stays a table.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  const std::chrono::duration<double> wall = Clock::now() - start;
  return {wall.count(), cpuSeconds(usage),
          WIFEXITED(status) && WEXITSTATUS(status) == 0 && holdsEverySong(folder)};
}

void BM_Download(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const double gigabytes = static_cast<double>(kSongs * kSongBytes) / 1e9;
  const double ideal = static_cast<double>(kSongs * kSongBytes) /
                       (static_cast<double>(jobs) * static_cast<double>(kBytesPerSecond));
  for (auto _ : state) {
    ScratchFolder ourFolder("lirvane-bench-ours-");
    ScratchFolder curlFolder("lirvane-bench-curl-");
    const Measured ours = runOurs(jobs, ourFolder.path());
    const Measured curl = runCurl(jobs, curlFolder.path());
    if (!ours.complete) {
      state.SkipWithError("the download did not bring every song whole");
      break;
    }
    state.SetIterationTime(ours.wallSeconds);
    state.counters["ideal_s"] = ideal;
    state.counters["cpu_s_per_gb"] = ours.cpuSeconds / gigabytes;
    if (curl.complete) {
      state.counters["curl_wall_s"] = curl.wallSeconds;
      state.counters["curl_cpu_s_per_gb"] = curl.cpuSeconds / gigabytes;
    }
  }
}

BENCHMARK(BM_Download)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

// Forks the server before this process has any thread; it serves until the
// pipe closes, which also happens when this process dies.
pid_t startServer() {
  int toParent[2];
  int keepAlive[2];
  if (pipe(toParent) != 0 || pipe(keepAlive) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(toParent[0]);
    close(keepAlive[1]);
    {
      SongRoute song;
      song.body = std::string(kSongBytes, '\0');
      song.body.replace(0, 4, "ID3\x04");
      SongServer server({{"/songs/", song}}, kBytesPerSecond);
      const std::uint16_t port = server.port();
      (void)!write(toParent[1], &port, sizeof port);
      char byte = 0;
      while (read(keepAlive[0], &byte, 1) > 0) {
      }
    }
    _exit(0);
  }
  close(toParent[1]);
  close(keepAlive[0]);
  if (read(toParent[0], &g_port, sizeof g_port) != sizeof g_port) g_port = 0;
  close(toParent[0]);
  return pid;  // keepAlive[1] stays open for as long as this process runs
}

}  // namespace

int main(int argc, char** argv) {
  const pid_t server = startServer();
  if (server < 0 || g_port == 0) {
    std::fprintf(stderr, "download_bench: the song server did not start\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return 0;
}
