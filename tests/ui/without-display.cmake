# SPDX-License-Identifier: GPL-3.0-or-later
# Runs PROGRAM with an empty environment and checks what it says and its exit status.
execute_process(COMMAND env -i ${PROGRAM}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
set(expected "fotarel: no display found; start it in a desktop session, or add -platform offscreen to run it without one\n")
if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT err STREQUAL expected)
  message(FATAL_ERROR "exit status ${status}\nstandard output: ${out}\nstandard error: ${err}")
endif()
