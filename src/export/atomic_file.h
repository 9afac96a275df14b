// Saving a file so that a failure never leaves half of it behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Writes `bytes` to `path` through a temporary file in the same folder
// ("<name>.<random>.tmp"), then renames it over `path`, so that `path` either
// keeps what it held or holds all of `bytes`. On any failure the temporary
// file is removed again. Returns nullopt on success, else the system's reason
// in UTF-8 (such as "Permission denied").
//
// The bytes are written as they are (binary: no line-end translation). The
// caller passes a path object, not a string: on Windows a narrow string would
// be read in the system's code page, so a UTF-8 name with Chinese in it must
// become a path through a char8_t string or a wide one. Replacing a file gives
// it the permissions of a new file, not those of the file it replaces.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes);
