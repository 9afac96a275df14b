# 64-bit Windows with Debian's MinGW-w64, the POSIX-threads flavour, so that
# std::thread and std::mutex work. The runtime is linked in statically: the
# programs need no libstdc++, libgcc or winpthread DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LIRVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LIRVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LIRVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LIRVANE_MINGW_TRIPLE}-windres)

# Libraries come from MinGW-w64's own tree and from the static builds of
# scripts/windows-deps.sh (LIRVANE_WINDOWS_DEPS, set by the `windows` preset).
set(CMAKE_FIND_ROOT_PATH /usr/${LIRVANE_MINGW_TRIPLE} ${LIRVANE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Windows programs built here run under Wine (CTest and the build's own
# test discovery go through this).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh)
