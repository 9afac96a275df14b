// The one step of writeFileAtomically that differs by platform: the rename
// over an existing file. Internal to lirvane_export; the build picks
// replace_file_posix.cpp or replace_file_windows.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Renames `from` to `to` in the same folder, replacing a file at `to` in one
// step. nullopt on success, else the system's reason in UTF-8.
std::optional<std::string> replaceFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to);
