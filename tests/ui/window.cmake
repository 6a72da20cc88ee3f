# SPDX-License-Identifier: GPL-3.0-or-later
fotarel_add_ui_test(window_test window_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(folders_run_test folders_run_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(startup_test startup_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(drop_keys_test drop_keys_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(shots_window_test shots_window_test.cpp StandIns.h WindowFixture.h)
# The window beside fotarel-cli, on copies of the corpus's photos.
fotarel_add_ui_test(front_ends_test front_ends_test.cpp Cards.h StandIns.h WindowFixture.h)
target_compile_definitions(front_ends_test PRIVATE FOTAREL_CLI="$<TARGET_FILE:fotarel-cli>"
                           FOTAREL_FORMATS_DIR="${FOTAREL_FORMATS_DIR}")
add_dependencies(front_ends_test fotarel-cli)
# The run stopped before a resume is made from fotarel-cli's own options.
target_link_libraries(front_ends_test PRIVATE fotarel_cli_lib)
fotarel_add_ui_test(options_test options_test.cpp Cards.h StandIns.h WindowFixture.h)
target_compile_definitions(options_test PRIVATE FOTAREL_CLI="$<TARGET_FILE:fotarel-cli>"
                           FOTAREL_FORMATS_DIR="${FOTAREL_FORMATS_DIR}")
add_dependencies(options_test fotarel-cli)
fotarel_add_ui_test(live_list_test live_list_test.cpp StandIns.h WindowFixture.h)
# Thumbnails and check boxes in the list, on copies of the corpus's photos.
fotarel_add_ui_test(choosing_test choosing_test.cpp Cards.h StandIns.h WindowFixture.h)
target_compile_definitions(choosing_test PRIVATE FOTAREL_FORMATS_DIR="${FOTAREL_FORMATS_DIR}")
fotarel_add_ui_test(choices_test choices_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(problems_window_test problems_window_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(mends_test mends_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(engine_texts_test engine_texts_test.cpp StandIns.h WindowFixture.h)
# The verdict on real card trees, by both front ends.
fotarel_add_ui_test(verdicts_test verdicts_test.cpp Cards.h StandIns.h WindowFixture.h)
target_compile_definitions(verdicts_test PRIVATE FOTAREL_CLI="$<TARGET_FILE:fotarel-cli>"
                           FOTAREL_FORMATS_DIR="${FOTAREL_FORMATS_DIR}")
add_dependencies(verdicts_test fotarel-cli)
# The card offered as it is mounted and ejected after a verified run, on a loop-mounted volume.
fotarel_add_ui_test(card_test card_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(mnemonics_test mnemonics_test.cpp StandIns.h TextChecks.h WindowFixture.h)
