// mernalt-lirvane-cli against the Python script a user would write instead
// (peer_cli.py), each run as a whole process, from start to exit, for one
// account whose playlist a loopback server answers with. Both reach the
// server as the playlist service's proxy (http_proxy), so both ask the real
// address; both write to the same kind of file. The two outputs are checked to
// be the same bytes before anything is timed.
//
// Counters: the process's peak resident memory and the page's size. A
// process started from this one would count this one's memory as its own
// (Linux carries the peak over fork and exec), so one more run of each goes
// through a fresh, small copy of this program (--peak-resident), which starts
// the program and reports its peak as wait4 gives it, the figure
// /usr/bin/time shows. CLI_BENCH_PROGRAM names another build of the
// command-line program to time instead of this one's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "playlist_generator.h"
#include "support/loopback_server.h"

extern char** environ;

namespace {

constexpr const char* kAccount = "513602947";

struct Run {
  bool ok = false;
  double seconds = 0;
};

std::string self;  // this program, for --peak-resident

// The environment with the proxy pointing at `port` and nothing exempt from it.
std::vector<std::string> environmentFor(std::uint16_t port) {
  static const std::string kReplaced[] = {"http_proxy", "HTTP_PROXY", "all_proxy",
                                          "ALL_PROXY",  "no_proxy",   "NO_PROXY"};
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    if (std::find(std::begin(kReplaced), std::end(kReplaced), name) == std::end(kReplaced)) {
      out.push_back(variable);
    }
  }
  out.push_back("http_proxy=http://127.0.0.1:" + std::to_string(port));
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs `argv` with standard output into `outputPath`, standard error nowhere.
Run runProcess(std::vector<std::string> argv, std::vector<std::string> environment,
               const std::string& outputPath) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args = pointers(argv);
  std::vector<char*> env = pointers(environment);

  Run run;
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &files, nullptr, args.data(), env.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
      run.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  posix_spawn_file_actions_destroy(&files);
  return run;
}

std::string program() {
  const char* other = std::getenv("CLI_BENCH_PROGRAM");
  return other != nullptr ? other : LIRVANE_CLI;
}

std::vector<std::string> ourCommand() { return {program(), kAccount}; }
std::vector<std::string> peerCommand() { return {"python3", LIRVANE_PEER_SCRIPT, kAccount}; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string scratchPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr ? tmp : "/tmp") + "/cli_bench_" + std::to_string(getpid()) +
         "_" + name;
}

// One server per size, kept for every run of that size.
struct Service {
  std::size_t pageBytes;
  LoopbackServer server;

  explicit Service(const Text& page) : pageBytes(page.size()), server({httpAnswer(200, page)}) {}
};

Service& serviceFor(int songs) {
  static std::vector<std::pair<int, std::unique_ptr<Service>>> services;
  for (auto& [count, service] : services) {
    if (count == songs) return *service;
  }
  services.emplace_back(songs, std::make_unique<Service>(generatePlaylist(songs)));
  return *services.back().second;
}

// Both programs must write the same bytes, and one line per song.
bool sameOutputs(Service& service, int songs, std::string& why) {
  const std::vector<std::string> environment = environmentFor(service.server.port());
  const std::string ours = scratchPath("ours"), peer = scratchPath("peer");
  const bool ran = runProcess(ourCommand(), environment, ours).ok &&
                   runProcess(peerCommand(), environment, peer).ok;
  const std::string a = readFile(ours), b = readFile(peer);
  std::remove(ours.c_str());
  std::remove(peer.c_str());
  if (!ran) {
    why = "a program failed";
  } else if (a != b) {
    why = "the outputs differ";
  } else if (std::count(a.begin(), a.end(), '\n') != songs) {
    why = "not one line per song";
  }
  return why.empty();
}

// The peak resident memory of one run of `command`, in MiB; 0 when it failed.
double peakResidentMb(const std::vector<std::string>& command,
                      const std::vector<std::string>& environment, const std::string& output) {
  const std::string report = scratchPath("peak");
  std::vector<std::string> measured = {self, "--peak-resident", report};
  measured.insert(measured.end(), command.begin(), command.end());
  const bool ok = runProcess(measured, environment, output).ok;
  const double kib = std::atof(readFile(report).c_str());
  std::remove(report.c_str());
  return ok ? kib / 1024.0 : 0;
}

void timeProcess(benchmark::State& state, const std::vector<std::string>& command) {
  const int songs = static_cast<int>(state.range(0));
  Service& service = serviceFor(songs);
  std::string why;
  if (!sameOutputs(service, songs, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::vector<std::string> environment = environmentFor(service.server.port());
  const std::string output = scratchPath("timed");
  for (auto _ : state) {
    const Run run = runProcess(command, environment, output);
    if (!run.ok) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_rss_mb"] = peakResidentMb(command, environment, output);
  std::remove(output.c_str());
  state.counters["page_mb"] = static_cast<double>(service.pageBytes) / (1 << 20);
}

void BM_CommandLine(benchmark::State& state) { timeProcess(state, ourCommand()); }
void BM_PeerScript(benchmark::State& state) { timeProcess(state, peerCommand()); }

BENCHMARK(BM_CommandLine)
    ->Arg(300)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerScript)
    ->Arg(300)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// `--peak-resident FILE PROGRAM ARGS...`: runs the program as this small,
// fresh process's child, writes its peak resident memory (KiB) into FILE and
// exits as it exited.
int reportPeakResident(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
  std::ofstream(argv[2]) << usage.ru_maxrss << '\n';
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--peak-resident") return reportPeakResident(argv);
  self = "/proc/self/exe";
  char path[4096];
  if (const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1); length > 0) {
    self.assign(path, static_cast<std::size_t>(length));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
