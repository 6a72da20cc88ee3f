# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(exif_bench exif_bench.cpp)
target_link_libraries(exif_bench PRIVATE fotarel_exif benchmark::benchmark fotarel_warnings)
target_compile_definitions(exif_bench PRIVATE FOTAREL_CORPUS_DIR="${FOTAREL_CORPUS_DIR}")

add_executable(capture_bench capture_bench.cpp)
target_link_libraries(capture_bench PRIVATE fotarel_capture fotarel_exif benchmark::benchmark
                      fotarel_warnings)
target_compile_definitions(capture_bench PRIVATE FOTAREL_CORPUS_DIR="${FOTAREL_CORPUS_DIR}"
                           FOTAREL_FORMATS_DIR="${FOTAREL_FORMATS_DIR}")

add_executable(direct_io direct_io.cpp)
target_link_libraries(direct_io PRIVATE fotarel_warnings)

add_executable(thumbnail_bench thumbnail_bench.cpp)
target_link_libraries(thumbnail_bench PRIVATE fotarel_capture fotarel_heif_thumbnail
                      benchmark::benchmark fotarel_warnings)
target_compile_definitions(thumbnail_bench PRIVATE FOTAREL_CORPUS_DIR="${FOTAREL_CORPUS_DIR}"
                           FOTAREL_FORMATS_DIR="${FOTAREL_FORMATS_DIR}")
