# Offscreen pixel tests of the title, theory and control-questions pages.
lab_window_test(content_pages_tests test_content_pages.cpp)
