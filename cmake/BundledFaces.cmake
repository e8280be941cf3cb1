# SPDX-License-Identifier: GPL-3.0-or-later
# The faces the window draws with, compiled in as Qt resources under :/lab-faces/, uncompressed so that fontconfig
# and Qt read them in place (toolkit/platform/fontconfig_warm_up.cpp). Taken at build time from Debian's
# fonts-liberation2 (LAB_FONTS_DIR); with LAB_BUNDLE_FONTS the program carries them and draws with them whatever
# the machine has, and their licence (SIL Open Font License 1.1, in Debian's copyright file of the same package)
# is installed with the program's documentation. The offscreen tests of the faces compile them in on their own.
include(GNUInstallDirs)
set(LAB_FONTS_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Folder of the Liberation faces to compile in (Debian's fonts-liberation2)")
set(LAB_FONTS_COPYRIGHT /usr/share/doc/fonts-liberation2/copyright CACHE FILEPATH
    "Copyright and licence of those faces (Debian's fonts-liberation2)")
set(LAB_BUNDLED_FACE_FILES LiberationSans-Regular.ttf LiberationSerif-Regular.ttf LiberationSerif-Italic.ttf)

set(LAB_BUNDLED_FACES_FOUND ON)
foreach(file IN LISTS LAB_BUNDLED_FACE_FILES)
  if(NOT EXISTS ${LAB_FONTS_DIR}/${file})
    set(LAB_BUNDLED_FACES_FOUND OFF)
  endif()
endforeach()
if(LAB_BUNDLE_FONTS AND NOT (LAB_BUNDLED_FACES_FOUND AND EXISTS ${LAB_FONTS_COPYRIGHT}))
  message(FATAL_ERROR "LAB_BUNDLE_FONTS needs ${LAB_BUNDLED_FACE_FILES} in ${LAB_FONTS_DIR} and their licence "
                      "${LAB_FONTS_COPYRIGHT} (Debian's fonts-liberation2)")
endif()

#   lab_add_bundled_faces(<target>)
# compiles the faces into <target>.
function(lab_add_bundled_faces target)
  list(TRANSFORM LAB_BUNDLED_FACE_FILES PREPEND ${LAB_FONTS_DIR}/ OUTPUT_VARIABLE files)
  qt_add_resources(${target} lab_faces
    PREFIX /lab-faces
    BASE ${LAB_FONTS_DIR}
    FILES ${files}
    OPTIONS --no-compress)
endfunction()

if(LAB_BUNDLE_FONTS)
  lab_add_bundled_faces(toolkit)
  install(FILES ${LAB_FONTS_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${LAB_PROGRAM_NAME}
          RENAME fonts-liberation2.copyright)
endif()
