# Offscreen tests of the experiment page: angle choice, throw and trace, reset, answer check, flights interrupted.
lab_window_test(experiment_page_tests test_experiment_page.cpp)
# Qt's own texts must be Russian whatever the session's locale: the tests run in the C locale.
set_tests_properties(experiment_page_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=;LC_MESSAGES=")
