# SPDX-License-Identifier: GPL-3.0-or-later
# The warnings every target of ours is built with: linked into each through link_libraries, so that a target
# added later gets them too. The designated initialisers of the controls' properties leave fields at their
# defaults on purpose, which -Wextra would report as missing initialisers.
if(NOT TARGET lab_warnings)
  add_library(lab_warnings INTERFACE)
  target_compile_options(lab_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
    $<$<CXX_COMPILER_ID:MSVC>:/W4>
  )
endif()
link_libraries(lab_warnings)
