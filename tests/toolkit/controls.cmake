# The controls of the experiment page on their own: canvas, picture control, radio group, entry.
add_executable(controls_tests ${CMAKE_CURRENT_LIST_DIR}/test_controls.cpp)
target_link_libraries(controls_tests PRIVATE toolkit Qt6::Test)
set_target_properties(controls_tests PROPERTIES AUTOMOC ON)
add_test(NAME controls_tests COMMAND controls_tests)
set_tests_properties(controls_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
