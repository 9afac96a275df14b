# THIRD-PARTY-NOTICES.txt of the Windows programs, which carry PCRE2,
# libcurl and the GCC and MinGW-w64 runtimes inside them. The notices and
# licence texts are committed (packaging/windows/THIRD-PARTY-NOTICES.txt.in);
# here they get the versions built, and after each link of the programs
# scripts/third-party-notices.sh reads the linker's own record of what it
# took in (a map file of each program's link) and fails the build on any
# linked file they do not cover. scripts/windows-package.sh puts the file
# into the installer and the zip.
#
# Included before the programs are defined: the link options below reach
# them through the directory, and target names in DEPENDS resolve later.

if(NOT LIRVANE_WINDOWS_DEPS)
  message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt needs LIRVANE_WINDOWS_DEPS, the install folder "
                      "of scripts/windows-deps.sh (its versions.txt names the versions built)")
endif()

block(SCOPE_FOR VARIABLES)
  # The Debian versions of what is linked, and the upstream ones within them
  # (no epoch, no Debian revision): PCRE2 and libcurl as scripts/windows-deps.sh
  # built them, the runtimes as installed (Debian's MinGW-w64 GCC tells its
  # macros 12.0.0 whatever its version, so it is asked of dpkg).
  set(versions_file ${LIRVANE_WINDOWS_DEPS}/versions.txt)
  if(NOT EXISTS ${versions_file})
    message(FATAL_ERROR "${versions_file} is missing: run scripts/windows-deps.sh first")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${versions_file})
  file(STRINGS ${versions_file} versions)
  foreach(library pcre2 curl)
    set(line ${versions})
    list(FILTER line INCLUDE REGEX "^${library} ")
    if(NOT line MATCHES "^${library} ([^;]+)$")
      message(FATAL_ERROR "${versions_file} names no single version of ${library}")
    endif()
    string(TOUPPER ${library} name)
    set(${name}_DEBIAN_VERSION ${CMAKE_MATCH_1})
  endforeach()
  set(GCC_PACKAGE g++-mingw-w64-x86-64-posix)
  set(MINGW_PACKAGE mingw-w64-x86-64-dev)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS /var/lib/dpkg/status)
  foreach(name GCC MINGW)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${${name}_PACKAGE}
                    OUTPUT_VARIABLE ${name}_DEBIAN_VERSION RESULT_VARIABLE failed)
    if(failed OR NOT ${name}_DEBIAN_VERSION)
      message(FATAL_ERROR "dpkg-query knows no installed ${${name}_PACKAGE}")
    endif()
  endforeach()
  foreach(name PCRE2 CURL GCC MINGW)
    string(REGEX REPLACE "^([0-9]+:)?(.+)-[^-]+$" "\\2" ${name}_VERSION ${${name}_DEBIAN_VERSION})
  endforeach()
  set(text ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt.unchecked)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt.in ${text} @ONLY)

  set(programs mernalt-lirvane mernalt-lirvane-cli)
  set(map_dir ${CMAKE_BINARY_DIR}/link-maps)
  file(MAKE_DIRECTORY ${map_dir})
  set(maps)
  foreach(program IN LISTS programs)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:NAME>,${program}>:-Wl,-Map=${map_dir}/${program}.map>")
    list(APPEND maps ${map_dir}/${program}.map)
  endforeach()

  # A failed check leaves no file for the packaging to pick up.
  set(notices ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  set(script ${PROJECT_SOURCE_DIR}/scripts/third-party-notices.sh)
  add_custom_command(
    OUTPUT ${notices}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${notices}
    COMMAND bash ${script} --deps ${LIRVANE_WINDOWS_DEPS} --build-dir ${CMAKE_BINARY_DIR} ${maps}
    COMMAND ${CMAKE_COMMAND} -E copy ${text} ${notices}
    DEPENDS ${script} ${text} ${programs}
    COMMENT "Checking the programs' link maps against THIRD-PARTY-NOTICES.txt"
    VERBATIM)
  add_custom_target(third-party-notices ALL DEPENDS ${notices})
endblock()
