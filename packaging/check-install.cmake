# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch root, as a package would, and checks that a desktop finds
# there what it needs: the programs, the command line's manual page and shell completion, the
# entry, its metadata with its screenshots, its icon in every size, the licence and the changes.
# Run by CTest: cmake -DBUILD_DIR=... -DROOT=... -DAPPSTREAMCLI=... -P check-install.cmake
file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${ROOT}/usr"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(id example.brenlow.fotarel)
foreach(file bin/fotarel bin/fotarel-cli share/man/man1/fotarel-cli.1.gz share/man/man1/fotarel.1.gz
             share/bash-completion/completions/fotarel-cli share/applications/${id}.desktop
             share/metainfo/${id}.metainfo.xml share/icons/hicolor/32x32/apps/${id}.png
             share/icons/hicolor/48x48/apps/${id}.png share/icons/hicolor/scalable/apps/${id}.svg
             share/doc/fotarel/copyright
             share/doc/fotarel/changelog.gz)
  if(NOT EXISTS "${ROOT}/usr/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# Software centres show the licence from the metadata: the one the program is under.
file(READ "${ROOT}/usr/share/metainfo/${id}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<project_license>GPL-3.0-or-later</project_license>")
  message(FATAL_ERROR "the metadata names another licence than GPL-3.0-or-later")
endif()

# Each screenshot in English and German, captions and pictures; each picture installed, of
# the size the metadata gives it.
string(REGEX MATCHALL "<screenshot[ >]" each "${metainfo}")
string(REGEX MATCHALL "<caption>[^<]+</caption>" english "${metainfo}")
string(REGEX MATCHALL "<caption xml:lang=\"de\">[^<]+</caption>" german "${metainfo}")
string(REGEX MATCHALL "<image [^>]*xml:lang=\"de\"[^>]*>" german_images "${metainfo}")
list(LENGTH each count)
foreach(list english german german_images)
  list(LENGTH ${list} n)
  if(count EQUAL 0 OR NOT n EQUAL count)
    message(FATAL_ERROR "${count} screenshots, ${n} of them with ${list}")
  endif()
endforeach()
string(REGEX MATCHALL "<image [^>]+>[^<]+</image>" images "${metainfo}")
foreach(image ${images})
  string(REGEX MATCH "width=\"([0-9]+)\" height=\"([0-9]+)\"" size "${image}")
  set(width "${CMAKE_MATCH_1}")
  set(height "${CMAKE_MATCH_2}")
  string(REGEX MATCH "/([^/<]+)</image>" name "${image}")
  set(picture "${ROOT}/usr/share/fotarel/screenshots/${CMAKE_MATCH_1}")
  if(NOT EXISTS "${picture}")
    message(FATAL_ERROR "not installed: the screenshot ${CMAKE_MATCH_1}")
  endif()
  file(READ "${picture}" header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 w)
  string(SUBSTRING "${header}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT "${w}x${h}" STREQUAL "${width}x${height}")
    message(FATAL_ERROR "${picture} is ${w}x${h}, the metadata says ${width}x${height}")
  endif()
endforeach()

# The metadata and the desktop entry it launches, checked together as installed.
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --no-color "${ROOT}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(failed OR report MATCHES "(^|\n) *[EW]: ")
  message(FATAL_ERROR "appstreamcli validate-tree:\n${report}")
endif()
file(REMOVE_RECURSE "${ROOT}")
