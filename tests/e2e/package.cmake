# The Debian package tests. The first builds the package with CPack, checks it with lintian, installs it with
# apt-get, runs the installed program on Xorg + openbox and removes the package again. It changes the machine
# (/usr), so it runs alone, and it skips without root.
add_test(NAME package_install
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/test_package.py
                 --build-dir ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION})
set_tests_properties(package_install PROPERTIES
  LABELS e2e RUN_SERIAL TRUE TIMEOUT 600 SKIP_RETURN_CODE 77)

# The package on a freshly debootstrapped minimal Debian 12, with and without the recommended packages, against
# the build tree's program. The root is made once per build tree (about half a minute) and copied for each
# installation, which downloads and installs Qt and the rest (a minute or two). Needs root and network.
add_test(NAME package_clean_system
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/test_clean_system.py
                 --build-dir ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION})
set_tests_properties(package_clean_system PROPERTIES LABELS e2e TIMEOUT 1200 SKIP_RETURN_CODE 77)
