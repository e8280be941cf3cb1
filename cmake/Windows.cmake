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

# The checks that the tests of the default build run under wine (tests/windows): Qt's texts in the program
# (lab_windows_e2e.py), and console programs without Qt, each static so that wine needs no MinGW runtime DLLs
# beside it: the display backend's record check (cross_compile.cmake), the screen object's switch on the user32
# backend (wine_display_switch.py) and the program that ends, crashes or outdoes the lab from inside wine
# (wine_lab_e2e.py).
option(LAB_BUILD_WINDOWS_CHECKS "Build the Windows checks that the tests run under wine" OFF)
if(LAB_BUILD_WINDOWS_CHECKS)
  qt_add_executable(qt-texts-check ${PROJECT_SOURCE_DIR}/tests/windows/qt_texts_check.cpp)
  target_link_libraries(qt-texts-check PRIVATE toolkit)
  target_link_options(qt-texts-check PRIVATE -static)

  set(display_backend ${PROJECT_SOURCE_DIR}/toolkit/platform/user32_display_backend.cpp
      ${PROJECT_SOURCE_DIR}/toolkit/platform/windows_display_watcher.cpp
      ${PROJECT_SOURCE_DIR}/toolkit/platform/display_watch_protocol.cpp)
  add_executable(test_devmode ${display_backend} ${PROJECT_SOURCE_DIR}/tests/windows/test_devmode.cpp)
  add_executable(wine_display_switch ${display_backend} ${PROJECT_SOURCE_DIR}/toolkit/application/screen.cpp
                 ${PROJECT_SOURCE_DIR}/tests/windows/wine_display_switch.cpp)
  add_executable(wine_lab_control ${PROJECT_SOURCE_DIR}/tests/windows/wine_lab_control.cpp)
  foreach(check IN ITEMS test_devmode wine_display_switch wine_lab_control)
    target_include_directories(${check} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${check} PRIVATE user32)
    target_link_options(${check} PRIVATE -static)
    set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endforeach()
endif()
