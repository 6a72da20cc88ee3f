fotarel_add_ui_test(window_test window_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(folders_run_test folders_run_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(startup_test startup_test.cpp StandIns.h WindowFixture.h)
fotarel_add_ui_test(drop_keys_test drop_keys_test.cpp StandIns.h WindowFixture.h)
