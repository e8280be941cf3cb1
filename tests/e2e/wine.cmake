# The Windows display switch for real: the toolkit's screen object on the user32 backend, cross-compiled with
# MinGW-w64 into a small program that wine runs on the dummy X server; xrandr checks the switch and the restore
# from outside. Skipped where the cross compiler or wine is missing.
find_program(LAB_MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-posix)
find_program(LAB_WINE NAMES wine wine64)
set(LAB_WINE_PROGRAM ${CMAKE_CURRENT_BINARY_DIR}/wine_display_switch.exe)
if(LAB_MINGW_CXX)
  set(sources ${PROJECT_SOURCE_DIR}/toolkit/screen.cpp ${PROJECT_SOURCE_DIR}/toolkit/platform/user32_display_backend.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/wine_display_switch.cpp)
  # Static, so that wine needs no MinGW runtime DLLs beside the program.
  add_custom_command(OUTPUT ${LAB_WINE_PROGRAM}
    COMMAND ${LAB_MINGW_CXX} -std=c++20 -Wall -Wextra -Wpedantic -Werror -O2 -static -I ${PROJECT_SOURCE_DIR}
      ${sources} -luser32 -o ${LAB_WINE_PROGRAM}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/toolkit/screen.h ${PROJECT_SOURCE_DIR}/toolkit/platform/display_backend.h
      ${PROJECT_SOURCE_DIR}/toolkit/platform/user32_display_backend.h
    COMMENT "Cross-compiling wine_display_switch.exe")
  add_custom_target(wine_display_switch_program ALL DEPENDS ${LAB_WINE_PROGRAM})
endif()
# [s]: about 5 s for a fresh prefix and the two switches, most of it wine's first start.
lab_add_x_test(wine_display_switch ${LAB_XHARNESS} --server xorg --size 1920x1080 --wm openbox --timeout 100 --
  ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/wine_display_switch.py "${LAB_WINE}" ${LAB_WINE_PROGRAM}
  ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix)
set_tests_properties(wine_display_switch PROPERTIES TIMEOUT 120)
