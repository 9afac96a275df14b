// Ctrl+C while the command line downloads. CMake builds interrupt_posix.cpp
// or interrupt_windows.cpp.
#pragma once

#include <functional>
#include <memory>

// While one lives, an interrupt no longer ends the program: it calls the
// function given to watchInterrupts, on a thread that is not the one
// interrupted, so that the function may take locks (DownloadCancel::cancel()
// does). Its destructor gives interrupts their default behaviour back.
class InterruptWatch {
 public:
  virtual ~InterruptWatch() = default;
};

// Starts watching for interrupts: SIGINT and SIGTERM on POSIX; Ctrl+C and
// Ctrl+Break in a Windows console. One watch at a time.
std::unique_ptr<InterruptWatch> watchInterrupts(std::function<void()> onInterrupt);
