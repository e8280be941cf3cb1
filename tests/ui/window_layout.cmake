# Offscreen tests of the window's fixed parts: the experiment page's labels, rulers, pictures and control panel,
# and the button column with the page marker.
lab_window_test(window_layout_tests test_window_layout.cpp)
