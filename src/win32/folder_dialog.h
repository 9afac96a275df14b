// The system's folder dialog (IFileOpenDialog picking folders), as the
// download asks for its folder. COM must be set up, single-threaded, on the
// calling thread.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>

// Shows the dialog owned by `owner`, starting in the user's Music folder;
// the folder chosen, or nullopt when the user cancels it (or the system has
// no such dialog to show).
std::optional<std::filesystem::path> askFolder(HWND owner);
