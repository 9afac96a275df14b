# The static libraries of the Windows build, made by scripts/windows-deps.sh
# from Debian's source packages and found under LIRVANE_WINDOWS_DEPS (which
# the toolchain file adds to the search root). libcurl, GoogleTest and Google
# Benchmark install CMake packages of their own and are found as on Linux.

# PCRE2's header and its 8-bit and 16-bit libraries, linked statically.
find_path(PCRE2_INCLUDE_DIR pcre2.h REQUIRED)
find_library(PCRE2_8_LIBRARY NAMES pcre2-8 pcre2-8-static REQUIRED)
find_library(PCRE2_16_LIBRARY NAMES pcre2-16 pcre2-16-static REQUIRED)
add_library(lirvane::pcre2 INTERFACE IMPORTED)
target_include_directories(lirvane::pcre2 INTERFACE ${PCRE2_INCLUDE_DIR})
target_link_libraries(lirvane::pcre2 INTERFACE ${PCRE2_8_LIBRARY} ${PCRE2_16_LIBRARY})
target_compile_definitions(lirvane::pcre2 INTERFACE PCRE2_STATIC)
