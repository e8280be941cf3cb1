# SPDX-License-Identifier: GPL-3.0-or-later
# The portable program (scripts/portable builds it in a Debian 11 root against a static Qt): the C++ runtime
# linked in, and every call of a glibc function newer than 2.28 sent to portable/old_glibc.cpp, so that it runs
# on any x86-64 Linux from glibc 2.28 on with only libc, X11/xcb, xkbcommon, fontconfig and freetype of its own.
# tests/portable/ checks what the result asks of the system.
set(LAB_NEWER_GLIBC_FUNCTIONS pthread_cond_clockwait log pow)
list(TRANSFORM LAB_NEWER_GLIBC_FUNCTIONS PREPEND "--wrap=" OUTPUT_VARIABLE wrapped)
list(JOIN wrapped "," wrapped)
target_link_libraries(${LAB_PROGRAM_NAME} PRIVATE old_glibc)
# It loads nothing of its own from beside itself: no run path, so that it finds the system's libraries alone.
set_target_properties(${LAB_PROGRAM_NAME} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
target_link_options(${LAB_PROGRAM_NAME} PRIVATE -static-libstdc++ -static-libgcc "LINKER:${wrapped}"
                    "LINKER:--as-needed")
# The xcb helper libraries are linked in (scripts/portable names their static archives): xcb-image's needs
# xcb-util's, which Qt does not name, as a shared xcb-image brings it itself.
if(TARGET XCB::IMAGE AND XCB_UTIL_LIBRARY)
  set_property(TARGET XCB::IMAGE APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${XCB_UTIL_LIBRARY})
endif()
