# THIRD-PARTY-NOTICES.txt of the Windows programs, which carry PCRE2,
# libcurl and the GCC and MinGW-w64 runtimes inside them. It is written from
# the linker's own record of what it took in (a map file of each program's
# link), so that it names exactly what is linked, and from the licence texts
# of those very sources; scripts/third-party-notices.sh says how.
# scripts/windows-package.sh puts it into the installer and the zip.
#
# Included before the programs are defined: the link options below reach
# them through the directory, and target names in DEPENDS resolve later.

if(NOT LIRVANE_WINDOWS_DEPS)
  message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt needs LIRVANE_WINDOWS_DEPS, the install folder "
                      "of scripts/windows-deps.sh (its sources/ sibling holds the licence texts)")
endif()

block(SCOPE_FOR VARIABLES)
  set(programs mernalt-lirvane mernalt-lirvane-cli)
  set(map_dir ${CMAKE_BINARY_DIR}/link-maps)
  file(MAKE_DIRECTORY ${map_dir})
  set(maps)
  foreach(program IN LISTS programs)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:NAME>,${program}>:-Wl,-Map=${map_dir}/${program}.map>")
    list(APPEND maps ${map_dir}/${program}.map)
  endforeach()

  set(notices ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  set(script ${PROJECT_SOURCE_DIR}/scripts/third-party-notices.sh)
  # The script lists every licence text and version record it read in the
  # depfile; the map files change with each link of the programs.
  add_custom_command(
    OUTPUT ${notices}
    COMMAND bash ${script} --version ${PROJECT_VERSION} --deps ${LIRVANE_WINDOWS_DEPS}
            --build-dir ${CMAKE_BINARY_DIR} --output ${notices}
            --depfile ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.d ${maps}
    DEPENDS ${script} ${programs}
    DEPFILE ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.d
    COMMENT "Writing THIRD-PARTY-NOTICES.txt from the programs' link maps"
    VERBATIM)
  add_custom_target(third-party-notices ALL DEPENDS ${notices})
endblock()
