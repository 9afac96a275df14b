// Making a symbolic link for a test: std::filesystem on Linux, the system's
// own call on Windows (MinGW's std::filesystem has none). The build picks
// symbolic_link_posix.cpp or symbolic_link_windows.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Makes `link` point to `target` (a file); why not, when it cannot.
std::optional<std::string> makeSymbolicLink(const std::filesystem::path& target,
                                            const std::filesystem::path& link);
