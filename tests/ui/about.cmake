fotarel_add_ui_test(about_test about_test.cpp)
