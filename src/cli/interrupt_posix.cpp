// A signal handler may do almost nothing: it writes one byte into a pipe,
// and a thread of the watch's own, which waits on that pipe, calls the
// function. That works whichever thread the signal lands on, so the threads
// started before the watch (libcurl's resolver, a test's servers) need no
// signal mask.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "cli/interrupt.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
constexpr char kInterrupted = 'i';
constexpr char kStop = 's';

// The pipe's writing end, for the handler.
std::atomic<int> g_signalPipe{-1};

extern "C" void onSignal(int) {
  const int savedErrno = errno;
  const int pipe = g_signalPipe.load();
  if (pipe >= 0) {
    const char byte = kInterrupted;
    // A full pipe already holds an interrupt: losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = write(pipe, &byte, 1);
  }
  errno = savedErrno;
}

class PosixInterruptWatch : public InterruptWatch {
 public:
  explicit PosixInterruptWatch(std::function<void()> onInterrupt) {
    if (pipe(pipe_) != 0) return;  // then interrupts keep their default behaviour
    for (const int end : pipe_) fcntl(end, F_SETFD, FD_CLOEXEC);
    // The handler must never block the thread it interrupts.
    fcntl(pipe_[1], F_SETFL, fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    g_signalPipe.store(pipe_[1]);
    thread_ = std::thread([this, onInterrupt = std::move(onInterrupt)] { wait(onInterrupt); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &old_[i]);
  }

  ~PosixInterruptWatch() override {
    if (!thread_.joinable()) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    g_signalPipe.store(-1);
    const char byte = kStop;
    while (write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(pipe_[0]);
    close(pipe_[1]);
  }

 private:
  void wait(const std::function<void()>& onInterrupt) {
    for (;;) {
      pollfd waiting{pipe_[0], POLLIN, 0};
      if (poll(&waiting, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      char byte = 0;
      const ssize_t got = read(pipe_[0], &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || byte == kStop) return;
      onInterrupt();
    }
  }

  int pipe_[2] = {-1, -1};
  struct sigaction old_[std::size(kSignals)]{};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<InterruptWatch> watchInterrupts(std::function<void()> onInterrupt) {
  return std::make_unique<PosixInterruptWatch>(std::move(onInterrupt));
}
