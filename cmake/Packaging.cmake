# Install layout and the Debian package.
#
# Included at the end of the top-level CMakeLists.txt, after src/, so the
# program's target is already known here. `cmake --install` puts the program
# in bin/, the desktop entry, the icons (hicolor PNGs plus scalable SVG) and
# the AppStream metainfo under share/; `cpack` turns that tree into a .deb.

include(GNUInstallDirs)

set(_lirvane_packaging "${PROJECT_SOURCE_DIR}/packaging")
# Keep in step with scripts/render-icons.sh and the window icon in src/app.
set(_lirvane_icon_sizes 16 22 24 32 48 64 128 256)

if(TARGET mernalt-lirvane)
  install(TARGETS mernalt-lirvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  message(STATUS "No mernalt-lirvane target yet: install rules cover only the data files")
endif()

install(FILES "${_lirvane_packaging}/mernalt-lirvane.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES "${_lirvane_packaging}/icons/mernalt-lirvane.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS _lirvane_icon_sizes)
  install(FILES "${_lirvane_packaging}/icons/png/mernalt-lirvane-${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME mernalt-lirvane.png)
endforeach()

# Documents made at build time from the project's own files, so that none of
# them can disagree with LICENSE, CHANGELOG.md or the version above: the
# AppStream metainfo, the Debian changelog and copyright, and the manual
# pages (scdoc sources under doc/man, gzipped as Debian wants them). They need
# Python and scdoc: a build of the programs alone goes without them, and then
# without the Debian package; `make package` asks for them.
find_package(Python3 COMPONENTS Interpreter)
find_program(LIRVANE_SCDOC scdoc)
find_program(LIRVANE_GZIP gzip)
set(_lirvane_docs_tools OFF)
if(Python3_Interpreter_FOUND AND LIRVANE_SCDOC AND LIRVANE_GZIP)
  set(_lirvane_docs_tools ON)
endif()
option(LIRVANE_PACKAGE_DOCS "Make the package's documents and manual pages, and the Debian package (needs python3 and scdoc)"
       ${_lirvane_docs_tools})
if(NOT LIRVANE_PACKAGE_DOCS)
  message(STATUS "No manual pages, package documents or Debian package in this build "
                 "(they need python3 and scdoc: scripts/install-deps.sh package)")
  return()
endif()
if(NOT _lirvane_docs_tools)
  message(FATAL_ERROR "LIRVANE_PACKAGE_DOCS needs python3, scdoc and gzip "
                      "(scripts/install-deps.sh package installs them)")
endif()
set(_lirvane_docs "${PROJECT_BINARY_DIR}/package-docs")
set(_lirvane_docs_script "${PROJECT_SOURCE_DIR}/scripts/package-docs.py")
set(_lirvane_changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set(_lirvane_metainfo "${_lirvane_docs}/io.github.mernalt.lirvane.metainfo.xml")

# The Maintainer field of the .deb and of its changelog entries; a release
# build should set the real one.
set(LIRVANE_PACKAGE_MAINTAINER "The Mernalt Lirvane developers <maintainers@mernalt.invalid>"
    CACHE STRING "Maintainer written into the Debian package")

add_custom_command(OUTPUT "${_lirvane_metainfo}"
  COMMAND "${Python3_EXECUTABLE}" "${_lirvane_docs_script}" metainfo "${_lirvane_changelog}"
          "${PROJECT_VERSION}" "${LIRVANE_LICENSE}"
          "${_lirvane_packaging}/io.github.mernalt.lirvane.metainfo.xml.in" "${_lirvane_metainfo}"
  DEPENDS "${_lirvane_docs_script}" "${_lirvane_changelog}"
          "${_lirvane_packaging}/io.github.mernalt.lirvane.metainfo.xml.in"
  COMMENT "AppStream metainfo with the releases of CHANGELOG.md" VERBATIM)
add_custom_command(OUTPUT "${_lirvane_docs}/changelog.gz"
  COMMAND "${Python3_EXECUTABLE}" "${_lirvane_docs_script}" changelog "${_lirvane_changelog}"
          "${PROJECT_VERSION}" "${LIRVANE_PACKAGE_MAINTAINER}" "${_lirvane_docs}/changelog.gz"
  DEPENDS "${_lirvane_docs_script}" "${_lirvane_changelog}"
  COMMENT "Debian changelog from CHANGELOG.md" VERBATIM)
add_custom_command(OUTPUT "${_lirvane_docs}/copyright"
  COMMAND "${Python3_EXECUTABLE}" "${_lirvane_docs_script}" copyright
          "${PROJECT_SOURCE_DIR}/LICENSE" "${LIRVANE_LICENSE}" "${_lirvane_docs}/copyright"
  DEPENDS "${_lirvane_docs_script}" "${PROJECT_SOURCE_DIR}/LICENSE"
  COMMENT "Debian copyright file from LICENSE" VERBATIM)
set(_lirvane_doc_files "${_lirvane_metainfo}" "${_lirvane_docs}/changelog.gz" "${_lirvane_docs}/copyright")

set(_lirvane_man_pages "")
foreach(page mernalt-lirvane.1 mernalt-lirvane-cli.1)
  configure_file("${PROJECT_SOURCE_DIR}/doc/man/${page}.scd" "${_lirvane_docs}/${page}.scd" @ONLY)
  add_custom_command(OUTPUT "${_lirvane_docs}/${page}.gz"
    COMMAND sh -c "\"$1\" <\"$2\" | \"$3\" -9n >\"$4\"" man-page
            "${LIRVANE_SCDOC}" "${_lirvane_docs}/${page}.scd" "${LIRVANE_GZIP}" "${_lirvane_docs}/${page}.gz"
    DEPENDS "${_lirvane_docs}/${page}.scd"
    COMMENT "Manual page ${page}" VERBATIM)
  list(APPEND _lirvane_doc_files "${_lirvane_docs}/${page}.gz")
  list(APPEND _lirvane_man_pages "${_lirvane_docs}/${page}.gz")
endforeach()
add_custom_target(lirvane_package_docs ALL DEPENDS ${_lirvane_doc_files})

install(FILES "${_lirvane_metainfo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${_lirvane_docs}/changelog.gz" "${_lirvane_docs}/copyright"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mernalt-lirvane)
install(FILES ${_lirvane_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mernalt-lirvane)
set(CPACK_PACKAGE_VENDOR "The Mernalt Lirvane developers")
set(CPACK_PACKAGE_CONTACT "${LIRVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the background music of a QQ Zone space")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Mernalt Lirvane shows the songs a QQ user has chosen as the background music\n"
    "of their QQ Zone space. Type the account number, press the fetch button, and\n"
    "each song appears in a list with its title, singer and network address. A\n"
    "right click copies a title or an address, opens a song's address or saves\n"
    "the whole list as an M3U8 playlist, a CSV table or a text file. The\n"
    "command mernalt-lirvane-cli lists the songs of many accounts for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # mernalt-lirvane_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from dpkg-shlibdeps (package dpkg-dev) reading the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's labels and most song titles are Chinese; without a CJK font
# they show as empty boxes, but the program still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
