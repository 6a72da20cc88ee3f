# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch root, as a package would, and checks that a desktop finds
# there what it needs: the programs, the command line's manual page and shell completion, the
# entry, its metadata with its screenshot, its icon in every size, the licence and the changes.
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
             share/fotarel/screenshots/main-window.png share/doc/fotarel/copyright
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

# The metadata and the desktop entry it launches, checked together as installed.
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --no-color "${ROOT}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(failed OR report MATCHES "(^|\n) *[EW]: ")
  message(FATAL_ERROR "appstreamcli validate-tree:\n${report}")
endif()
file(REMOVE_RECURSE "${ROOT}")
