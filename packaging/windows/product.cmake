# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's names, shared by its version resource (cmake/Windows.cmake) and its installer package
# (packaging/windows/msi.cmake).
set(LAB_DISPLAY_NAME "Движение тела, брошенного под углом к горизонту")
set(LAB_PUBLISHER "Projectile Lab developers")
# The message of an installation over a newer version, which the package refuses.
string(CONCAT LAB_DOWNGRADE_MESSAGE "На компьютере уже установлена более новая версия программы "
       "«${LAB_DISPLAY_NAME}». Чтобы поставить эту версию, сначала удалите установленную.")
