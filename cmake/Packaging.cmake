# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as schools get it: the program under bin/, its menu entry, icons, software-centre entry, manual
# page, copyright and changelog under share/, and a Debian package of all of it built by CPack
# (cmake --build BUILD --target package).
include(GNUInstallDirs)

set(LAB_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LAB_APPSTREAM_ID lab.projectile.ProjectileLab)
set(LAB_ICON_SIZES 48 64 128 256)  # [px], one PNG each under packaging/icons/

install(TARGETS projectile-lab RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LAB_PACKAGING_DIR}/projectile-lab.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS LAB_ICON_SIZES)
  install(FILES ${LAB_PACKAGING_DIR}/icons/projectile-lab-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME projectile-lab.png)
endforeach()
# Software centres look the entry up by its id, so the installed file carries the id as its name.
install(FILES ${LAB_PACKAGING_DIR}/projectile-lab.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${LAB_APPSTREAM_ID}.metainfo.xml)

if(UNIX AND NOT APPLE)
  # Debian keeps manual pages and changelogs compressed, without a time stamp or name in the gzip header.
  find_program(LAB_GZIP gzip REQUIRED)
  set(LAB_COMPRESSED_DOCS)
  foreach(document IN ITEMS projectile-lab.1 changelog)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/packaging/${document}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${LAB_PACKAGING_DIR}/${document} ${CMAKE_CURRENT_BINARY_DIR}/packaging/${document}
      COMMAND ${LAB_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/packaging/${document}
      DEPENDS ${LAB_PACKAGING_DIR}/${document}
      COMMENT "Compressing ${document}" VERBATIM)
    list(APPEND LAB_COMPRESSED_DOCS ${compressed})
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${LAB_COMPRESSED_DOCS})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/projectile-lab.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # A native package (its version has no Debian revision): the changelog is changelog.gz, not changelog.Debian.gz.
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${LAB_PACKAGING_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/projectile-lab)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_PACKAGE_NAME projectile-lab)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Projectile Lab developers")
set(CPACK_PACKAGE_CONTACT "Projectile Lab developers <projectile-lab@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "school physics lab: a body thrown at an angle to the horizon")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME projectile-lab)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# CPack puts the summary on the Description line and indents these paragraphs itself, by one blank, which counts
# towards the 80 columns a line may have.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "An interactive laboratory work for school physics lessons, in Russian. The
pupil reads a title page and a page of theory, chooses one of five launch
angles (15 to 75 degrees), throws a ball that flies along a parabola over a
10 m x 5 m chart, reads the range off the ruler and has the answer checked.

While it runs, the program switches the display to 1600 x 900 and restores the
previous resolution when it ends.")
if(LAB_PORTABLE)
  include(${PROJECT_SOURCE_DIR}/cmake/PortablePackages.cmake)
else()
  # The libraries (Qt 6 Widgets, Gui, Core, libjpeg62-turbo, giflib, libX11, libXrandr) come from
  # dpkg-shlibdeps, which reads them off the program. No linker sees the rest, so they are named here, one a line:
  # the fonts are loaded by name at run time (the window's layout relies on the Liberation metrics), and Qt's X11
  # platform opens libXcursor itself for the desktop's cursor theme; Qt's own Russian texts are loaded from their
  # file, and Qt finds its Wayland platform at run time.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(LAB_DEBIAN_DEPENDS
    fonts-liberation2
    libxcursor1
    qt6-translations-l10n
    qt6-wayland
  )
  list(JOIN LAB_DEBIAN_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

include(CPack)
