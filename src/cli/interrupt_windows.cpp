// Windows runs a console control handler on a thread of its own already, so
// the handler may call the function itself.
#include <windows.h>

#include <mutex>

#include "cli/interrupt.h"

namespace {

std::mutex g_mutex;  // guards g_onInterrupt against the watch ending meanwhile
std::function<void()> g_onInterrupt;

BOOL WINAPI onControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const std::lock_guard lock(g_mutex);
  if (!g_onInterrupt) return FALSE;
  g_onInterrupt();
  return TRUE;
}

class WindowsInterruptWatch : public InterruptWatch {
 public:
  explicit WindowsInterruptWatch(std::function<void()> onInterrupt) {
    {
      const std::lock_guard lock(g_mutex);
      g_onInterrupt = std::move(onInterrupt);
    }
    SetConsoleCtrlHandler(onControl, TRUE);
  }

  ~WindowsInterruptWatch() override {
    SetConsoleCtrlHandler(onControl, FALSE);
    const std::lock_guard lock(g_mutex);
    g_onInterrupt = nullptr;
  }
};

}  // namespace

std::unique_ptr<InterruptWatch> watchInterrupts(std::function<void()> onInterrupt) {
  return std::make_unique<WindowsInterruptWatch>(std::move(onInterrupt));
}
