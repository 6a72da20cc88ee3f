# SPDX-License-Identifier: GPL-3.0-or-later
# The window against the plain tools: listing a large folder, and a run against fotarel-cli.
add_executable(window_bench window_bench.cpp)
target_link_libraries(window_bench PRIVATE fotarel_ui benchmark::benchmark fotarel_warnings)
target_compile_definitions(window_bench PRIVATE
  FOTAREL_CORPUS_DIR="${FOTAREL_CORPUS_DIR}"
  FOTAREL_CLI="$<TARGET_FILE:fotarel-cli>")
add_dependencies(window_bench fotarel-cli)
