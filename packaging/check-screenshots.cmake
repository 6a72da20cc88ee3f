# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the screenshots afresh with tools/draw-screenshots and this build's fotarel-snapshot,
# and compares them with the committed ones: the same pictures by name, each of the same
# size; the German ones are not the English ones, the ones with thumbnails not the plain
# ones. (Their pixels are not compared: the free space in the summary differs on every disk.)
# Run by CTest: cmake -DSOURCE_DIR=... -DSNAPSHOT=... -DCORPUS=... -DSCRATCH=... -P check-screenshots.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env FOTAREL_SNAPSHOT=${SNAPSHOT}
                        FOTAREL_CORPUS_DIR=${CORPUS} FOTAREL_SCRATCH=${SCRATCH}/card
                        "${SOURCE_DIR}/tools/draw-screenshots" "${SCRATCH}/drawn"
                RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(failed)
  message(FATAL_ERROR "tools/draw-screenshots failed:\n${report}")
endif()

function(png_size path out)
  file(READ "${path}" header OFFSET 16 LIMIT 8 HEX)
  set(${out} "${header}" PARENT_SCOPE)
endfunction()

file(GLOB committed RELATIVE "${SOURCE_DIR}/packaging/screenshots"
     "${SOURCE_DIR}/packaging/screenshots/*.png")
file(GLOB drawn RELATIVE "${SCRATCH}/drawn" "${SCRATCH}/drawn/*.png")
if(NOT committed STREQUAL drawn)
  message(FATAL_ERROR "committed screenshots: ${committed}; drawn: ${drawn}")
endif()
foreach(name ${committed})
  png_size("${SOURCE_DIR}/packaging/screenshots/${name}" before)
  png_size("${SCRATCH}/drawn/${name}" now)
  if(NOT before STREQUAL now OR NOT now MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${name}: drawn ${now}, committed ${before} (width, height in hex)")
  endif()
endforeach()
foreach(pair "main-window;main-window-de" "thumbnails;thumbnails-de"
             "main-window;thumbnails" "main-window-de;thumbnails-de")
  list(GET pair 0 a)
  list(GET pair 1 b)
  file(SHA256 "${SCRATCH}/drawn/${a}.png" hash_a)
  file(SHA256 "${SCRATCH}/drawn/${b}.png" hash_b)
  if(hash_a STREQUAL hash_b)
    message(FATAL_ERROR "${a}.png and ${b}.png are the same picture")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
