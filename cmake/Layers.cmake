# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the program, the model, the toolkit and the window, are libraries, each of which lets the
# targets that use it include its own headers and no other folder's: a lower layer cannot reach a higher one
# (tests/layers/ checks that it cannot).
#
#   lab_expose_headers(<target>)
#
# makes the library an include root of its own in its build folder, holding one entry named after the library's
# source folder that links to that folder, and gives the library that root as its public include directory.
# Its headers keep their spelling, "toolkit/controls/label.h" and so on, in its own sources as in those of the
# targets that link it.
function(lab_expose_headers target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_filename_component(folder "${source_dir}" NAME)
  set(root "${binary_dir}/include")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${source_dir}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
