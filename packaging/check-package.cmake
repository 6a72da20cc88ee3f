# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from this build, as `cmake --workflow --preset package` does from
# the release build, and checks it as Debian would: lintian finds no error and no warning,
# and the package holds the two programs and nothing else that runs (no test, no benchmark).
# Run by CTest: cmake -DBUILD_DIR=... -DSCRATCH=... -DCPACK=... -DLINTIAN=... -DDPKG_DEB=...
#               -P check-package.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
                        -B "${SCRATCH}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
file(GLOB deb "${SCRATCH}/*.deb")
if(failed OR NOT deb)
  message(FATAL_ERROR "cpack made no package:\n${report}")
endif()

execute_process(COMMAND "${DPKG_DEB}" --contents "${deb}" OUTPUT_VARIABLE contents)
string(REGEX MATCHALL "[^ \n]+/bin/[^ \n]+" programs "${contents}")
if(NOT programs STREQUAL "./usr/bin/fotarel;./usr/bin/fotarel-cli")
  message(FATAL_ERROR "the package's programs: ${programs}")
endif()

# As root lintian says so on standard error; only its report counts.
execute_process(COMMAND "${LINTIAN}" --no-tag-display-limit "${deb}"
                OUTPUT_VARIABLE report ERROR_QUIET)
if(report MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian:\n${report}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
