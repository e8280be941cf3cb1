# SPDX-License-Identifier: GPL-3.0-or-later
# The display backend's record check as the windows preset builds it: checks that it is an x86-64 PE image, and
# runs it under wine where wine is installed, in a fresh prefix of the driver library's (tests/e2e/lab_driver.py),
# which also fails the test when the check is older than its sources.
# Inputs: EXE (build/windows/test_devmode.exe), PYTHON, DRIVER (lab_driver.py), WORK_DIR.
foreach(required EXE PYTHON DRIVER WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
if(NOT EXISTS "${EXE}")
  message("windows_cross_compile: skipped, ${EXE} is not built (scripts/windows builds it)")
  return()
endif()

# "MZ" at the start, and "PE\0\0" where the DOS header's e_lfanew (offset 0x3c, little-endian) points.
file(READ "${EXE}" dos_header LIMIT 64 HEX)
string(SUBSTRING "${dos_header}" 0 4 magic)
if(NOT magic STREQUAL "4d5a")
  message(FATAL_ERROR "${EXE} has no DOS header")
endif()
string(SUBSTRING "${dos_header}" 120 8 lfanew_hex)
string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" lfanew_hex "${lfanew_hex}")
math(EXPR lfanew "0x${lfanew_hex}")
file(READ "${EXE}" pe_signature OFFSET ${lfanew} LIMIT 6 HEX)
# The signature is followed by the machine type 0x8664 (x86-64), little-endian.
if(NOT pe_signature STREQUAL "504500006486")
  message(FATAL_ERROR "${EXE} is not an x86-64 PE image (${pe_signature})")
endif()
message("windows_cross_compile: ${EXE} is an x86-64 PE image")

file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${PYTHON}" "${DRIVER}" run-in-prefix "${WORK_DIR}/wine-prefix" "${EXE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE messages TIMEOUT 300)
message("${output}")
if(status EQUAL 77)
  message("windows_cross_compile: skipped the run: ${output}")
  return()
endif()
if(NOT status EQUAL 0 OR NOT output MATCHES "[1-9][0-9]* passed, 0 failed")
  message(FATAL_ERROR "test_devmode.exe under wine: ${status}\n${messages}")
endif()
