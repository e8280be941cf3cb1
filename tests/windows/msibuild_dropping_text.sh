#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# msibuild as the installer package's build calls it, save that the query giving the rows of the table
# $LAB_DROPPED_TABLE their text does nothing, as a tool that loses a text would: the real msibuild is
# $LAB_MSIBUILD.
for argument in "$@"; do
  case $argument in
    "UPDATE \`$LAB_DROPPED_TABLE\` "*) exit 0 ;;
  esac
done
exec "$LAB_MSIBUILD" "$@"
