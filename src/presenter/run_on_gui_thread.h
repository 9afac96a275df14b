// RunOnGuiThread: the one thing a front end gives the presenters for threads.
#pragma once

#include <functional>

// Runs `task` on the GUI thread, after the tasks handed over before it. Any
// thread may call it and it must not wait for the task. Once the window is
// gone it may drop tasks.
using RunOnGuiThread = std::function<void(std::function<void()> task)>;
