# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program as one self-contained file: the icon, version information and manifest as resources, and
# the C and C++ runtimes linked statically (Qt itself is a static build, scripts/windows, with its own Russian
# texts compiled in: cmake/QtTranslation.cmake), so that it runs from any folder, a USB stick's included, with
# only system DLLs.
include(${PROJECT_SOURCE_DIR}/packaging/windows/product.cmake)
set(LAB_ICON_FILE ${PROJECT_SOURCE_DIR}/packaging/icons/projectile-lab.ico)
set(LAB_MANIFEST_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/projectile-lab.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/projectile-lab.rc.in
               ${CMAKE_CURRENT_BINARY_DIR}/projectile-lab.rc @ONLY)
target_sources(${LAB_PROGRAM_NAME} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/projectile-lab.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/projectile-lab.rc APPEND PROPERTY OBJECT_DEPENDS
             ${LAB_ICON_FILE} ${LAB_MANIFEST_FILE})
if(MINGW)
  # The resource script is UTF-8: its Russian texts are to come out as such in the version information.
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/projectile-lab.rc APPEND PROPERTY COMPILE_OPTIONS -c 65001)
  # Stripped: the symbols of a static Qt would make it twice as large.
  target_link_options(${LAB_PROGRAM_NAME} PRIVATE -static -s)
endif()

# The installer package beside the program, for a school's machines (packaging/windows/msi.cmake), built with
# Debian's wixl on a Linux build machine; a build on Windows itself makes the program alone.
if(CMAKE_HOST_UNIX)
  find_program(LAB_WIXL wixl REQUIRED)
  set(LAB_MSI_FILE ${CMAKE_CURRENT_BINARY_DIR}/${LAB_PROGRAM_NAME}-${PROJECT_VERSION}.msi)
  set(LAB_MSI_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake)
  add_custom_command(OUTPUT ${LAB_MSI_FILE}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${LAB_PROGRAM_NAME}> -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${LAB_MSI_FILE} -P ${LAB_MSI_SCRIPT}
    DEPENDS ${LAB_PROGRAM_NAME} ${LAB_MSI_SCRIPT} ${PROJECT_SOURCE_DIR}/packaging/windows/product.cmake
            ${PROJECT_SOURCE_DIR}/packaging/windows/projectile-lab.wxs.in ${LAB_ICON_FILE}
    COMMENT "Building the installer package ${LAB_PROGRAM_NAME}-${PROJECT_VERSION}.msi")
  add_custom_target(msi ALL DEPENDS ${LAB_MSI_FILE})
endif()

# The check of those texts that the end-to-end tests run under wine (tests/e2e/lab_windows_e2e.py).
option(LAB_BUILD_WINDOWS_CHECKS "Build the Windows checks that the tests run under wine" OFF)
if(LAB_BUILD_WINDOWS_CHECKS)
  qt_add_executable(qt-texts-check ${PROJECT_SOURCE_DIR}/tests/windows/qt_texts_check.cpp)
  target_link_libraries(qt-texts-check PRIVATE toolkit)
  target_link_options(qt-texts-check PRIVATE -static)
endif()
