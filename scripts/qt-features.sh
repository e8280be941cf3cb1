# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/windows and scripts/portable: the parts of Qt the lab and its Windows checks never use, left
# out of the static Qt builds so that their first build takes less time. Leaving out a class the program uses
# fails its build (Qt's headers refuse it), so this list can only be too short, never wrong unnoticed.
# shellcheck disable=SC2034  # read by the scripts that source this file
qt_unused_features=(
  # Qt's Android packaging tool, text formats and undo stacks the lab has no use for, and memory shared between
  # processes.
  -DFEATURE_androiddeployqt=OFF -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_undocommand=OFF -DFEATURE_sharedmemory=OFF
  -DFEATURE_systemsemaphore=OFF
  # Widgets the lab's window and dialogs are not made of. QMainWindow (with its toolbars) and QInputDialog stay:
  # Qt 6.4's own sources include their headers whatever the configuration (its compatibility code, the Windows
  # style).
  -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_dial=OFF
  -DFEATURE_lcdnumber=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF
  -DFEATURE_filedialog=OFF -DFEATURE_wizard=OFF -DFEATURE_columnview=OFF -DFEATURE_keysequenceedit=OFF
  -DFEATURE_splashscreen=OFF -DFEATURE_toolbox=OFF -DFEATURE_textbrowser=OFF -DFEATURE_progressdialog=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_syntaxhighlighter=OFF
)
