# Offscreen tests of the keyboard's Tab order on each page.
lab_window_test(tab_order_tests test_tab_order.cpp)
