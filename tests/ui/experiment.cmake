# Offscreen tests of the experiment page: angle choice, throw and trace, reset, answer check, flights interrupted.
lab_window_test(experiment_page_tests test_experiment_page.cpp)
