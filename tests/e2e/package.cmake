# The Debian package test: builds the package with CPack, installs it with apt-get, runs the installed program
# on Xorg + openbox and removes the package again. It changes the machine (/usr), so it runs alone, and it
# skips without root.
add_test(NAME package_install
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/test_package.py
                 --build-dir ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION})
set_tests_properties(package_install PROPERTIES
  LABELS e2e RUN_SERIAL TRUE TIMEOUT 600 SKIP_RETURN_CODE 77)
