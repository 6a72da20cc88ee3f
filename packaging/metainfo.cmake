# SPDX-License-Identifier: GPL-3.0-or-later
# The AppStream metadata from its template, with the version, its date and the size of each
# screenshot: @NAME_WIDTH@ and @NAME_HEIGHT@ for SHOTS/NAME.png, "-" in NAME written "_".
# cmake -DSHOTS=folder -DTEMPLATE=... -DOUTPUT=... -DPROJECT_VERSION=...
#       -DFOTAREL_RELEASE_DATE=... -P metainfo.cmake
file(GLOB shots "${SHOTS}/*.png")
if(NOT shots)
  message(FATAL_ERROR "${SHOTS}: no screenshot")
endif()
foreach(shot ${shots})
  # A PNG's width and height are the two big-endian 32-bit numbers at byte 16 of its header.
  file(READ "${shot}" header OFFSET 16 LIMIT 8 HEX)
  string(LENGTH "${header}" digits)
  if(NOT digits EQUAL 16)
    message(FATAL_ERROR "${shot}: not a PNG picture")
  endif()
  get_filename_component(name "${shot}" NAME_WE)
  string(REPLACE "-" "_" name "${name}")
  string(SUBSTRING "${header}" 0 8 width)
  string(SUBSTRING "${header}" 8 8 height)
  math(EXPR ${name}_WIDTH "0x${width}")
  math(EXPR ${name}_HEIGHT "0x${height}")
endforeach()
# A size the template asks for and no picture gives would be left empty.
file(READ "${TEMPLATE}" template)
string(REGEX MATCHALL "@[A-Za-z_]+_(WIDTH|HEIGHT)@" sizes "${template}")
foreach(size ${sizes})
  string(REPLACE "@" "" size "${size}")
  if(NOT DEFINED ${size})
    message(FATAL_ERROR "${TEMPLATE} asks for ${size}: no such picture in ${SHOTS}")
  endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
