# Installation as schools get it: the program under bin/, its menu entry, icons and software-centre entry under
# share/, and a Debian package of all of it built by CPack (cmake --build BUILD --target package).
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
# CPack puts the summary on the Description line and indents these paragraphs itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "An interactive laboratory work for school physics lessons, in Russian. The pupil
reads a title page and a page of theory, chooses one of five launch angles
(15 to 75 degrees), throws a ball that flies along a parabola over a 10 m x 5 m
chart, reads the range off the ruler and has the answer checked.

While it runs, the program switches the display to 1600 x 900 and restores the
previous resolution when it ends.")
# The libraries (Qt 6 Widgets, Gui, Core, libjpeg62-turbo, giflib, libX11, libXrandr) come from
# dpkg-shlibdeps, which reads them off the program; the fonts are loaded by name at run time, so no linker
# sees them: the window's layout relies on the Liberation metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its Wayland platform at run time, so no library dependency brings it in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-wayland")

include(CPack)
