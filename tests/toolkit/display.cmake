# Tests of the display-mode backends and the Xlib helpers. They need a real X server, so the end-to-end
# directory registers them inside a server session it starts (tests/e2e/CMakeLists.txt).
if(UNIX AND NOT APPLE)
  add_executable(display_backend_tests ${CMAKE_CURRENT_LIST_DIR}/display_backend_tests.cpp)
  target_link_libraries(display_backend_tests PRIVATE toolkit Qt6::Test Qt6::Gui X11::X11 X11::Xrandr)
  set_target_properties(display_backend_tests PROPERTIES AUTOMOC ON)
  target_compile_options(display_backend_tests PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>)
endif()
