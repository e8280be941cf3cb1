# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows installer package with wixl and msibuild (Debian's wixl and msitools):
#   cmake -DPROGRAM=projectile-lab.exe -DVERSION=1.0.0 -DOUTPUT=projectile-lab-1.0.0.msi -P msi.cmake
# VERSION is the package's ProductVersion (major.minor.build). wixl 0.101 writes every Cyrillic string of the
# package's tables as an empty one, so the package is built with ASCII keys in their place; then its database
# gets the Cyrillic code page 1251 and the Russian texts go in through SQL, and the result is read back.
foreach(required PROGRAM VERSION OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/product.cmake)
set(LAB_PROGRAM_NAME projectile-lab)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)

# wixl takes the files relative to its working folder.
get_filename_component(output "${OUTPUT}" ABSOLUTE)
set(work "${output}.work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(CREATE_LINK "${PROGRAM}" "${work}/program.exe" SYMBOLIC)
file(CREATE_LINK "${CMAKE_CURRENT_LIST_DIR}/../icons/${LAB_PROGRAM_NAME}.ico" "${work}/program.ico" SYMBOLIC)
set(MSI_PROGRAM program.exe)
set(LAB_ICON_FILE program.ico)
set(MSI_VERSION ${VERSION})
set(MSI_TEXT_NAME MSI_TEXT_NAME)
set(MSI_TEXT_DOWNGRADE MSI_TEXT_DOWNGRADE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/projectile-lab.wxs.in "${work}/package.wxs" @ONLY)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}\n${output}${errors}")
  endif()
endfunction()

run(${WIXL} --arch x64 --output "${work}/package.msi" package.wxs)
# An imported _ForceCodepage table sets the database's code page.
file(WRITE "${work}/_ForceCodepage.idt" "\r\n\r\n1251\t_ForceCodepage\r\n")
run(${MSIBUILD} "${work}/package.msi" -i "${work}/_ForceCodepage.idt")
# table, column, key column, key, text: each key's row gets its Russian text.
set(russian_texts
  "Property|Value|Property|ProductName|${LAB_DISPLAY_NAME}"
  "Shortcut|Name|Shortcut|StartMenuShortcut|${LAB_DISPLAY_NAME}"
  "LaunchCondition|Description|Condition|NOT WIX_DOWNGRADE_DETECTED|${LAB_DOWNGRADE_MESSAGE}")
foreach(row IN LISTS russian_texts)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 table)
  list(GET fields 1 column)
  list(GET fields 2 key_column)
  list(GET fields 3 key)
  list(GET fields 4 text)
  run(${MSIBUILD} "${work}/package.msi"
      -q "UPDATE `${table}` SET `${column}` = '${text}' WHERE `${key_column}` = '${key}'")
  execute_process(COMMAND ${MSIINFO} export "${work}/package.msi" ${table} OUTPUT_VARIABLE exported)
  string(FIND "${exported}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the ${table} table of the package lacks '${text}':\n${exported}")
  endif()
endforeach()
execute_process(COMMAND ${MSIINFO} export "${work}/package.msi" _ForceCodepage OUTPUT_VARIABLE codepage)
if(NOT codepage MATCHES "1251\t_ForceCodepage")
  message(FATAL_ERROR "the package's database has not the code page 1251:\n${codepage}")
endif()
file(RENAME "${work}/package.msi" "${output}")
file(REMOVE_RECURSE "${work}")
