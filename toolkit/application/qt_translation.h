// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the entry's context menu, and whatever else Qt draws itself) in Russian, the language of the
// program, whatever the session's locale.
#pragma once

namespace toolkit {

// Installs Qt's Russian translation in the application object; calling it again changes nothing. Where the
// translation is not installed on the machine, Qt's texts stay English.
void InstallQtTranslation();

}  // namespace toolkit
