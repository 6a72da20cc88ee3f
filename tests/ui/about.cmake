# SPDX-License-Identifier: GPL-3.0-or-later
fotarel_add_ui_test(about_test about_test.cpp)
fotarel_add_ui_test(translation_test translation_test.cpp)
fotarel_add_ui_test(text_scale_test text_scale_test.cpp)
