# Offscreen tests of what the window tells screen readers: roles, states of the pages, announcements.
lab_window_test(accessibility_tests test_accessibility.cpp)
