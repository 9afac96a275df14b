// The platform's side of the command line; CMake builds command_line_posix.cpp
// or command_line_windows.cpp.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_download.h"

// The arguments after the program's name, in UTF-8. POSIX passes `argv` on as
// it is (taken to be UTF-8, as the terminal sends it); Windows reads its wide
// command line instead, so that every character arrives whatever the
// console's code page.
std::vector<std::string> programArguments(int argc, char* argv[]);

// Makes standard output pass every byte as it is, and a write to a closed pipe
// fail like any other write. Windows would otherwise turn each "\n" into
// "\r\n", also the one ending a CSV's "\r\n"; POSIX would end the program at
// once through SIGPIPE, without the message and the exit status of a failed
// write.
void prepareStandardOutput();

// How standard error can show a download's progress: a terminal (a console
// on Windows, where escape sequences are turned on when the console knows
// them) or not.
ProgressDisplay standardErrorDisplay();
