# Windows resources of a program: icon, application manifest and version
# information, compiled by windres and linked into the executable.
#
#   include(cmake/WindowsResources.cmake)     # at file scope: enables RC
#   lirvane_add_windows_resources(mernalt-lirvane)
#
# Include it from a directory at or above every target that uses it (the top
# level is simplest): enable_language() works only at file scope, and RC is
# then known in that directory and the ones below.
#
# The .ico is rendered at build time from packaging/icons/mernalt-lirvane.svg
# with rsvg-convert (librsvg2-bin) and icotool (icoutils) into
# <build>/packaging/windows/mernalt-lirvane.ico, where
# scripts/windows-package.sh also takes it for the installer.

include_guard(GLOBAL)

if(WIN32)
  enable_language(RC)
endif()

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _lirvane_res_root)
# The sizes Explorer, the taskbar and the Start menu ask for, up to 200 % DPI.
set(_lirvane_ico_sizes 16 24 32 48 64 128 256)

# One icon for the whole build, however many programs carry it.
function(_lirvane_windows_icon out_var)
  set(dir "${CMAKE_BINARY_DIR}/packaging/windows")
  set(ico "${dir}/mernalt-lirvane.ico")
  set(${out_var} "${ico}" PARENT_SCOPE)
  if(TARGET lirvane_windows_icon)
    return()
  endif()

  find_program(LIRVANE_RSVG_CONVERT rsvg-convert)
  find_program(LIRVANE_ICOTOOL icotool)
  if(NOT LIRVANE_RSVG_CONVERT OR NOT LIRVANE_ICOTOOL)
    message(FATAL_ERROR "The Windows icon needs rsvg-convert and icotool: "
                        "bash scripts/install-deps.sh windows")
  endif()

  set(svg "${_lirvane_res_root}/packaging/icons/mernalt-lirvane.svg")
  set(render)
  set(small)
  foreach(size IN LISTS _lirvane_ico_sizes)
    set(png "${dir}/mernalt-lirvane-${size}.png")
    list(APPEND render COMMAND "${LIRVANE_RSVG_CONVERT}" --width ${size} --height ${size}
                               --keep-aspect-ratio "${svg}" -o "${png}")
    if(size EQUAL 256)
      set(large "${png}")
    else()
      list(APPEND small "${png}")
    endif()
  endforeach()
  # The 256 px image goes in as PNG (--raw), as Windows Vista and later read
  # it: a quarter of the size of the 32-bit bitmap.
  add_custom_command(
    OUTPUT "${ico}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    ${render}
    COMMAND "${LIRVANE_ICOTOOL}" --create --output "${ico}" ${small} "--raw=${large}"
    DEPENDS "${svg}"
    COMMENT "Rendering mernalt-lirvane.ico"
    VERBATIM)
  add_custom_target(lirvane_windows_icon DEPENDS "${ico}")
endfunction()

function(lirvane_add_windows_resources target)
  if(NOT WIN32)
    message(FATAL_ERROR "lirvane_add_windows_resources: only for Windows builds")
  endif()
  if(NOT CMAKE_RC_COMPILE_OBJECT)
    message(FATAL_ERROR "lirvane_add_windows_resources: RC is not enabled here; "
                        "include cmake/WindowsResources.cmake from a parent directory")
  endif()
  if(PROJECT_VERSION STREQUAL "")
    message(FATAL_ERROR "lirvane_add_windows_resources: project() has no VERSION")
  endif()
  # VERSIONINFO wants four numbers; project(VERSION 0.1.0) gives three.
  foreach(field MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${field}}" STREQUAL "")
      set(PROJECT_VERSION_${field} 0)
    endif()
  endforeach()

  _lirvane_windows_icon(ico)
  set(manifest "${_lirvane_res_root}/packaging/windows/mernalt-lirvane.manifest")
  set(LIRVANE_RC_TARGET "${target}")
  set(LIRVANE_RC_ICON "${ico}")
  set(LIRVANE_RC_MANIFEST "${manifest}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${_lirvane_res_root}/packaging/windows/mernalt-lirvane.rc.in" "${rc}" @ONLY)

  target_sources(${target} PRIVATE "${rc}")
  # windres writes no depfile: name what the .rc pulls in.
  set_source_files_properties("${rc}" TARGET_DIRECTORY ${target}
                              PROPERTIES OBJECT_DEPENDS "${ico};${manifest}")
  add_dependencies(${target} lirvane_windows_icon)
endfunction()
