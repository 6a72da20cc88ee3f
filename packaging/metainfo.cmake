# SPDX-License-Identifier: GPL-3.0-or-later
# The AppStream metadata from its template, with the version, its date and the size of the
# screenshot that the build drew.
# cmake -DSHOT=main-window.png -DTEMPLATE=... -DOUTPUT=... -DPROJECT_VERSION=...
#       -DFOTAREL_RELEASE_DATE=... -P metainfo.cmake
# A PNG's width and height are the two big-endian 32-bit numbers at byte 16 of its header.
file(READ "${SHOT}" header OFFSET 16 LIMIT 8 HEX)
string(LENGTH "${header}" digits)
if(NOT digits EQUAL 16)
  message(FATAL_ERROR "${SHOT}: not a PNG picture")
endif()
string(SUBSTRING "${header}" 0 8 width)
string(SUBSTRING "${header}" 8 8 height)
math(EXPR FOTAREL_SHOT_WIDTH "0x${width}")
math(EXPR FOTAREL_SHOT_HEIGHT "0x${height}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
