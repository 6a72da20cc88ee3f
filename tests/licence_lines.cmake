# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project says its licence in its first lines (after a "#!" line):
# a new file without it would go out under no stated licence.
# Run by CTest: cmake -DSOURCE_DIR=... -P licence_lines.cmake
set(tag "SPDX-License-Identifier: GPL-3.0-or-later")
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cmake" "${SOURCE_DIR}/*.py"
     "${SOURCE_DIR}/*.sh" "${SOURCE_DIR}/*CMakeLists.txt" "${SOURCE_DIR}/tools/*"
     "${SOURCE_DIR}/bench/compare" "${SOURCE_DIR}/tests/e2e/run-e2e"
     "${SOURCE_DIR}/tests/e2e/xdg-open" "${SOURCE_DIR}/tests/fuzz/run-fuzzers"
     "${SOURCE_DIR}/packaging/*.bash-completion")
set(missing "")
foreach(source IN LISTS sources)
  if(source MATCHES "^(build|\\.cache|\\.git)/")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" head LIMIT_COUNT 3)
  string(FIND "${head}" "${tag}" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${source}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "without the line \"${tag}\":\n${missing}")
endif()
