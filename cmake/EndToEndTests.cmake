# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end tests of tests/e2e and tests/windows share: their driver library (tests/e2e: lab_driver.py
# with lab_e2e.py and xharness.py), which every script imports from the PYTHONPATH its test is given, and the
# Windows build whose programs the wine tests run. That build is the windows preset's (scripts/windows makes it);
# the scripts check that each of its files is not older than its sources, and find wine themselves.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LAB_E2E_DIR ${PROJECT_SOURCE_DIR}/tests/e2e)
set(LAB_E2E_DRIVER ${LAB_E2E_DIR}/lab_driver.py)
set(LAB_XHARNESS ${Python3_EXECUTABLE} ${LAB_E2E_DIR}/xharness.py)
set(LAB_WINDOWS_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/windows CACHE PATH
    "The windows preset's build, whose programs the wine tests run (scripts/windows makes it)")
set(LAB_WINDOWS_PROGRAM ${LAB_WINDOWS_BUILD_DIR}/projectile-lab.exe)

# A test that runs a script of the driver library's, skipped on exit code 77.
function(lab_add_x_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS e2e
                       ENVIRONMENT PYTHONPATH=${LAB_E2E_DIR})
endfunction()
