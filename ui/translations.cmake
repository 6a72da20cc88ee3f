# SPDX-License-Identifier: GPL-3.0-or-later
# The windows' texts in other languages: each translations/fotarel_LANGUAGE.ts is compiled
# into the program, and the build makes the template for a new language from the sources.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
target_sources(fotarel_ui PRIVATE Translations.cpp Translations.h)
set(FOTAREL_TS_FILES ${CMAKE_CURRENT_SOURCE_DIR}/translations/fotarel_de.ts)
# English needs only the plural forms of texts with a count ("1 file", "2 files").
set(FOTAREL_TS_PLURALS ${CMAKE_CURRENT_SOURCE_DIR}/translations/fotarel_en.ts)
qt_add_lrelease(fotarel_ui TS_FILES ${FOTAREL_TS_FILES} ${FOTAREL_TS_PLURALS}
                QM_FILES_OUTPUT_VARIABLE FOTAREL_QM_FILES)
# Into every program that links the windows, as the pictures go (see about.cmake).
set(FOTAREL_QRC ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc)
set(entries "")
foreach(qm ${FOTAREL_QM_FILES})
  cmake_path(GET qm FILENAME name)
  string(APPEND entries "    <file alias=\"${name}\">${qm}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${FOTAREL_QRC} CONTENT
  "<RCC>\n  <qresource prefix=\"/translations\">\n${entries}  </qresource>\n</RCC>\n")
add_library(fotarel_translations OBJECT ${FOTAREL_QRC})
set_target_properties(fotarel_translations PROPERTIES AUTORCC ON)
target_link_libraries(fotarel_translations PRIVATE Qt6::Core)
add_dependencies(fotarel_translations fotarel_ui_lrelease)
target_sources(fotarel_ui INTERFACE $<TARGET_OBJECTS:fotarel_translations>)
add_dependencies(fotarel_ui fotarel_translations)

# lupdate over every source of the windows, into build/.../translations/fotarel.ts: the
# texts to translate, with none translated, for a translator to start a new language from.
get_target_property(FOTAREL_UI_SOURCES fotarel_ui SOURCES)
list(TRANSFORM FOTAREL_UI_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
list(FILTER FOTAREL_UI_SOURCES INCLUDE REGEX "\\.(cpp|h)$")
set(FOTAREL_TS_TEMPLATE ${CMAKE_CURRENT_BINARY_DIR}/translations/fotarel.ts)
# lupdate writes no folder of its own, and only some generators make the outputs' folders.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/translations)
add_custom_command(
  OUTPUT ${FOTAREL_TS_TEMPLATE}
  COMMAND Qt6::lupdate -silent -no-obsolete -source-language en ${FOTAREL_UI_SOURCES}
          ${CMAKE_CURRENT_SOURCE_DIR}/Project1.cpp -ts ${FOTAREL_TS_TEMPLATE}
  DEPENDS ${FOTAREL_UI_SOURCES} Project1.cpp
  COMMENT "Gathering the texts of the windows for translators"
  VERBATIM)
add_custom_target(fotarel-translation-template ALL DEPENDS ${FOTAREL_TS_TEMPLATE})
# After a text has changed: cmake --build --preset dev --target fotarel-update-translations
# brings the new texts into each translation, untranslated, and marks those gone.
add_custom_target(fotarel-update-translations
  COMMAND Qt6::lupdate -silent -locations none -source-language en ${FOTAREL_UI_SOURCES}
          ${CMAKE_CURRENT_SOURCE_DIR}/Project1.cpp -ts ${FOTAREL_TS_FILES}
  COMMAND Qt6::lupdate -silent -locations none -pluralonly -source-language en
          ${FOTAREL_UI_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/Project1.cpp -ts ${FOTAREL_TS_PLURALS}
  VERBATIM)

if(BUILD_TESTING)
  # lupdate over the sources into a copy of each translation finds nothing to add and
  # nothing gone: every text of the windows goes through tr() and is translated.
  foreach(ts ${FOTAREL_TS_FILES})
    cmake_path(GET ts STEM name)
    add_test(NAME ${name}_complete
             COMMAND ${CMAKE_COMMAND} -DLUPDATE=$<TARGET_FILE:Qt6::lupdate> -DTS=${ts}
                     -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${name}-check
                     "-DSOURCES=${FOTAREL_UI_SOURCES};${CMAKE_CURRENT_SOURCE_DIR}/Project1.cpp"
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/translations/check-complete.cmake)
  endforeach()
  foreach(ts ${FOTAREL_TS_PLURALS})
    cmake_path(GET ts STEM name)
    add_test(NAME ${name}_plurals_complete
             COMMAND ${CMAKE_COMMAND} -DLUPDATE=$<TARGET_FILE:Qt6::lupdate> -DTS=${ts}
                     -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${name}-check -DPLURALONLY=1
                     "-DSOURCES=${FOTAREL_UI_SOURCES};${CMAKE_CURRENT_SOURCE_DIR}/Project1.cpp"
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/translations/check-complete.cmake)
  endforeach()
endif()
