# The controls of the experiment page on their own: canvas, picture control, radio group, entry.
add_executable(controls_tests ${CMAKE_CURRENT_LIST_DIR}/test_controls.cpp)
target_link_libraries(controls_tests PRIVATE toolkit Qt6::Test)
set_target_properties(controls_tests PROPERTIES AUTOMOC ON)
add_test(NAME controls_tests COMMAND controls_tests)
set_tests_properties(controls_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)

# The start of a program whose pictures cannot be read.
qt_add_executable(start_failure_tests ${CMAKE_CURRENT_LIST_DIR}/test_start_failure.cpp)
target_link_libraries(start_failure_tests PRIVATE toolkit Qt6::Test)
qt_add_resources(start_failure_tests start_failure_data
  PREFIX /data
  BASE ${CMAKE_CURRENT_LIST_DIR}/data
  FILES ${CMAKE_CURRENT_LIST_DIR}/data/broken.gif
)
qt_add_resources(start_failure_tests start_failure_picture
  PREFIX /data
  BASE ${PROJECT_SOURCE_DIR}/assets
  FILES ${PROJECT_SOURCE_DIR}/assets/ball.gif
)
add_test(NAME start_failure_tests COMMAND start_failure_tests)
set_tests_properties(start_failure_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
