# SPDX-License-Identifier: GPL-3.0-or-later
# The About window, the settings procedures and the program's pictures.

# Unit reg needs no Qt: a library of its own, so the store's tests link it without the windows.
add_library(fotarel_reg STATIC reg.cpp reg.h)
target_include_directories(fotarel_reg PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fotarel_reg PUBLIC fotarel_platform PRIVATE fotarel_warnings)
target_link_libraries(fotarel_ui PUBLIC fotarel_reg)

# The pictures go straight into every program that links the windows: inside the static
# library nothing refers to them, and the linker would leave them out.
add_library(fotarel_pictures OBJECT pictures/pictures.qrc)
set_target_properties(fotarel_pictures PROPERTIES AUTORCC ON)
target_link_libraries(fotarel_pictures PRIVATE Qt6::Core)
target_sources(fotarel_ui INTERFACE $<TARGET_OBJECTS:fotarel_pictures>)
add_dependencies(fotarel_ui fotarel_pictures)

target_sources(fotarel_ui PRIVATE
  about.cpp
  about.h
  Fonts.cpp
  Fonts.h
  WebLinks.h
)
