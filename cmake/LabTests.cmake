# SPDX-License-Identifier: GPL-3.0-or-later
# How a QtTest executable of ours is registered: one call per test executable, from the CMakeLists.txt of its
# folder.
#
#   lab_add_offscreen_test(<name> SOURCES <file>... LIBRARIES <target>... [TIMEOUT <s>] [ENVIRONMENT <VAR=value>...])
#
# builds <name> from the sources against the libraries and Qt Test, and runs it on Qt's offscreen platform with
# the extra environment given.
function(lab_add_offscreen_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT")
  qt_add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  list(PREPEND arg_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  if(arg_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()
