# SPDX-License-Identifier: GPL-3.0-or-later
# Runs lupdate over the windows' sources into a copy of one translation and fails on any text
# it leaves untranslated (new in the sources, or changed there) or finds gone from them.
# cmake -DLUPDATE=... -DTS=fotarel_de.ts -DSCRATCH=... -DSOURCES=a.cpp;b.h -P check-complete.cmake
# With -DPLURALONLY=1, only the texts with plural forms (a translation that holds just those).
file(REMOVE_RECURSE "${SCRATCH}")
file(COPY "${TS}" DESTINATION "${SCRATCH}")
cmake_path(GET TS FILENAME name)
set(only "")
if(PLURALONLY)
  set(only -pluralonly)
endif()
execute_process(COMMAND "${LUPDATE}" -silent -locations none ${only} -source-language en ${SOURCES}
                        -ts "${SCRATCH}/${name}"
                RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "lupdate failed:\n${errors}")
endif()
file(STRINGS "${SCRATCH}/${name}" lines)
set(context "")
set(source "")
set(wrong "")
foreach(line IN LISTS lines)
  if(line MATCHES "<name>(.*)</name>")
    set(context "${CMAKE_MATCH_1}")
  elseif(line MATCHES "<source>(.*)</source>")
    set(source "${CMAKE_MATCH_1}")
  elseif(line MATCHES "type=\"(unfinished|vanished|obsolete)\"")
    string(APPEND wrong "  ${context}: \"${source}\" (${CMAKE_MATCH_1})\n")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "${name} is not complete:\n${wrong}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
