# Decoding of the GIF and JPEG pictures from memory, with fixtures encoded by giflib and libjpeg in the test.
add_executable(picture_decoding_tests ${CMAKE_CURRENT_LIST_DIR}/test_picture_decoding.cpp)
target_link_libraries(picture_decoding_tests PRIVATE toolkit Qt6::Test GIF::GIF JPEG::JPEG)
add_test(NAME picture_decoding_tests COMMAND picture_decoding_tests)
set_tests_properties(picture_decoding_tests PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
