# SPDX-License-Identifier: GPL-3.0-or-later
# The portable program's packages, in build/portable/packages/: a .deb for the Debian family (Debian and Ubuntu
# releases without Qt 6, Astra Linux), an .rpm (ALT, RED OS) and a .tar.xz to run from its unpacked folder, a
# USB stick's included. scripts/portable makes the first two with CPack, from the same installation as the
# Debian 12 package's; the archive is a target of the build.
#
# The .deb has a name of its own, projectile-lab-portable: the Debian 12 package, projectile-lab, has the same
# version and files, and apt could not tell two packages of one name and version apart. It replaces that package
# (both install /usr/bin/projectile-lab) and stands in for it, so either goes in over the other with no question.
set(CPACK_GENERATOR DEB RPM)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(LAB_PORTABLE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}

This build carries Qt, its faces and its texts itself and needs only the
system's C library (glibc 2.28 or later), X11, xkbcommon, fontconfig and
freetype, so that it installs on releases that have no Qt 6.")

set(CPACK_DEBIAN_PACKAGE_NAME projectile-lab-portable)
set(CPACK_DEBIAN_PACKAGE_CONFLICTS projectile-lab)
set(CPACK_DEBIAN_PACKAGE_REPLACES projectile-lab)
set(CPACK_DEBIAN_PACKAGE_PROVIDES projectile-lab)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${LAB_PORTABLE_DESCRIPTION}")
# The libraries the program is linked with (readelf -d), with the oldest versions whose symbols it uses, as
# dpkg-shlibdeps reads them off it in Debian 11, but for libx11-xcb1: Debian 11 knows no older version of it than
# its own 1.7.2, which Debian 10 and Astra Linux SE 1.7 do not have, and the one function the program calls from it
# is as old as the library. Qt opens two more at run time: libXcursor for the desktop's cursor theme, and libdbus,
# which only screen readers need. tests/e2e/test_portable_roots.py checks in minimal roots that apt brings every
# library the program loads.
set(LAB_PORTABLE_DEPENDS
  "libc6 (>= 2.28)"
  "libfontconfig1 (>= 2.12.6)"
  "libfreetype6 (>= 2.6)"
  libx11-6
  libx11-xcb1
  "libxcb1 (>= 1.8)"
  "libxcb-randr0 (>= 1.12)"
  libxcb-render0
  libxcb-shape0
  "libxcb-shm0 (>= 1.10)"
  libxcb-sync1
  libxcb-xfixes0
  libxcb-xkb1
  libxcursor1
  "libxkbcommon0 (>= 0.5.0)"
  "libxkbcommon-x11-0 (>= 0.5.0)"
  "libxrandr2 (>= 2:1.2.99.3)"
)
list(JOIN LAB_PORTABLE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libdbus-1-3)

set(CPACK_RPM_PACKAGE_NAME projectile-lab)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_SUMMARY "School physics lab: a body thrown at an angle to the horizon")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${LAB_PORTABLE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE GPL-3.0-or-later)
# No build-id links under /usr/lib/.build-id: that folder is the system's debug information's.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none\n%define packager ${CPACK_PACKAGE_CONTACT}")
set(CPACK_RPM_PACKAGE_GROUP Education)
set(CPACK_RPM_PACKAGE_ARCHITECTURE x86_64)
# rpmbuild reads the program's library needs off it (sonames with their symbol versions); the two that Qt opens at
# run time are named as sonames too, which every rpm distribution's libraries provide.
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_REQUIRES "libXcursor.so.1()(64bit)")
set(CPACK_RPM_PACKAGE_SUGGESTS "libdbus-1.so.3()(64bit)")
set(datadir ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR})
set(mandir ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR})
set(CPACK_RPM_USER_FILELIST "%license ${datadir}/doc/projectile-lab/copyright")
# The system's folders are the system's: the package owns only its own files and its doc folder.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    ${datadir}/applications ${datadir}/metainfo
    ${mandir} ${mandir}/man1 ${datadir}/icons
    ${datadir}/icons/hicolor)
foreach(size IN LISTS LAB_ICON_SIZES)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
       ${datadir}/icons/hicolor/${size}x${size}
       ${datadir}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The archive: one folder with the program (stripped), its icon, licence and copyright.
set(LAB_ARCHIVE_FOLDER ${LAB_PROGRAM_NAME}-${PROJECT_VERSION}-linux-x86_64)
set(LAB_ARCHIVE ${CPACK_OUTPUT_FILE_PREFIX}/${LAB_ARCHIVE_FOLDER}.tar.xz)
set(stage ${CMAKE_BINARY_DIR}/archive-stage)
add_custom_command(OUTPUT ${LAB_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${LAB_ARCHIVE_FOLDER} ${CPACK_OUTPUT_FILE_PREFIX}
  COMMAND ${CMAKE_STRIP} -o ${stage}/${LAB_ARCHIVE_FOLDER}/${LAB_PROGRAM_NAME} $<TARGET_FILE:${LAB_PROGRAM_NAME}>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${LAB_PACKAGING_DIR}/copyright
          ${LAB_PACKAGING_DIR}/icons/projectile-lab-256.png ${stage}/${LAB_ARCHIVE_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cJf ${LAB_ARCHIVE} ${LAB_ARCHIVE_FOLDER}
  DEPENDS ${LAB_PROGRAM_NAME} ${PROJECT_SOURCE_DIR}/LICENSE ${LAB_PACKAGING_DIR}/copyright
  COMMENT "Packing ${LAB_ARCHIVE_FOLDER}.tar.xz" VERBATIM)
add_custom_target(portable_archive ALL DEPENDS ${LAB_ARCHIVE})
