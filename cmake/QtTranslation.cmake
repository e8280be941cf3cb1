# SPDX-License-Identifier: GPL-3.0-or-later
# Qt's translation of its widgets' texts (the entry's context menu, the message box's button) compiled in with the
# toolkit, which installs it (toolkit/application/qt_translation.cpp). A static Qt, as the Windows program and the
# self-contained Linux one are built with, has no translations folder on the machines the program runs on, so
# there it is on by default; the Debian package loads the texts from qt6-translations-l10n instead. The file comes
# from the build machine's Qt translations (Debian's qt6-translations-l10n) or a Qt installation's translations
# folder; LAB_QT_RUSSIAN_TRANSLATION names it where it is elsewhere.
get_target_property(LAB_QT_CORE_TYPE Qt6::Core TYPE)
if(LAB_QT_CORE_TYPE STREQUAL "STATIC_LIBRARY")
  set(LAB_QT_IS_STATIC ON)
else()
  set(LAB_QT_IS_STATIC OFF)
endif()
option(LAB_BUNDLE_QT_TRANSLATION "Compile Qt's own Russian texts into the program (on by default with a static Qt)"
       ${LAB_QT_IS_STATIC})
if(LAB_BUNDLE_QT_TRANSLATION)
  find_file(LAB_QT_RUSSIAN_TRANSLATION qtbase_ru.qm
            PATHS /usr/share/qt6/translations ${QT6_INSTALL_PREFIX}/translations
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(LAB_QT_TRANSLATIONS_DIR ${LAB_QT_RUSSIAN_TRANSLATION} DIRECTORY)
  qt_add_resources(toolkit qt_translations
    PREFIX /qt-translations
    BASE ${LAB_QT_TRANSLATIONS_DIR}
    FILES ${LAB_QT_RUSSIAN_TRANSLATION})
endif()
