# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles the user32 display backend with its record check into a Windows executable, checks that the
# result is a PE image, and runs it under wine where wine is installed.
# Inputs: CXX (the MinGW-w64 C++ compiler, empty when none was found), WINE and WINESERVER (empty when none),
# SOURCE_DIR, WORK_DIR.
foreach(required SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
if(NOT CXX)
  message("windows_cross_compile: skipped, no x86_64-w64-mingw32-g++ (Debian package g++-mingw-w64-x86-64)")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(exe "${WORK_DIR}/test_devmode.exe")
# Static, so that the executable needs no MinGW runtime DLLs beside it on Windows or under wine.
execute_process(
  COMMAND "${CXX}" -std=c++20 -Wall -Wextra -Wpedantic -Werror -O2 -static -I "${SOURCE_DIR}"
          "${SOURCE_DIR}/toolkit/platform/user32_display_backend.cpp"
          "${SOURCE_DIR}/toolkit/platform/windows_display_watcher.cpp"
          "${SOURCE_DIR}/toolkit/platform/display_watch_protocol.cpp" "${SOURCE_DIR}/tests/windows/test_devmode.cpp"
          -luser32 -o "${exe}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cross compile failed: ${status}")
endif()

# "MZ" at the start, and "PE\0\0" where the DOS header's e_lfanew (offset 0x3c, little-endian) points.
file(READ "${exe}" dos_header LIMIT 64 HEX)
string(SUBSTRING "${dos_header}" 0 4 magic)
if(NOT magic STREQUAL "4d5a")
  message(FATAL_ERROR "${exe} has no DOS header")
endif()
string(SUBSTRING "${dos_header}" 120 8 lfanew_hex)
string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" lfanew_hex "${lfanew_hex}")
math(EXPR lfanew "0x${lfanew_hex}")
file(READ "${exe}" pe_signature OFFSET ${lfanew} LIMIT 6 HEX)
# The signature is followed by the machine type 0x8664 (x86-64), little-endian.
if(NOT pe_signature STREQUAL "504500006486")
  message(FATAL_ERROR "${exe} is not an x86-64 PE image (${pe_signature})")
endif()
message("windows_cross_compile: ${exe} is an x86-64 PE image")

if(NOT WINE)
  message("windows_cross_compile: skipped the run, wine is not installed (Debian packages wine, wine64); "
          "the record check was built")
  return()
endif()
# A private prefix made afresh, on no display: the check is a console program. The overrides keep wine from
# offering to install Mono and Gecko into the new prefix. The first start makes the prefix, about 4 s.
set(prefix "${WORK_DIR}/wine-prefix")
set(wine_env WINEPREFIX=${prefix} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${wine_env} "${WINE}" "${exe}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE wine_messages TIMEOUT 120)
# The prefix's own server, and whatever it still runs, ends with the check.
if(WINESERVER)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${wine_env} "${WINESERVER}" -k TIMEOUT 10
                  OUTPUT_QUIET ERROR_QUIET)
endif()
message("${output}")
if(NOT status EQUAL 0 OR NOT output MATCHES "[1-9][0-9]* passed, 0 failed")
  message(FATAL_ERROR "test_devmode.exe under wine: ${status}\n${wine_messages}")
endif()
