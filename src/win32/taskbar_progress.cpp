#include "win32/taskbar_progress.h"

#include <shobjidl.h>

#include <algorithm>

namespace {

// The button's bar in steps fine enough for any taskbar's width.
constexpr ULONGLONG kSteps = 1000;

}  // namespace

TaskbarProgress::~TaskbarProgress() {
  if (list_ != nullptr) list_->Release();
}

// Made on first use, not at start: most runs download nothing, and by then
// the taskbar has long made the button ("TaskbarButtonCreated").
bool TaskbarProgress::ready() {
  if (list_ != nullptr) return true;
  if (unavailable_) return false;
  // __uuidof: the compiler's own identifiers, not the data of an import library.
  if (FAILED(CoCreateInstance(__uuidof(TaskbarList), nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&list_))) ||
      FAILED(list_->HrInit())) {
    if (list_ != nullptr) list_->Release();
    list_ = nullptr;
    unavailable_ = true;
  }
  return list_ != nullptr;
}

void TaskbarProgress::show(std::optional<double> fraction) {
  if (window_ == nullptr || !ready()) return;
  if (!fraction) {
    list_->SetProgressState(window_, TBPF_NOPROGRESS);
    return;
  }
  const double share = std::clamp(*fraction, 0.0, 1.0);
  list_->SetProgressState(window_, TBPF_NORMAL);
  list_->SetProgressValue(window_, static_cast<ULONGLONG>(share * kSteps), kSteps);
}
