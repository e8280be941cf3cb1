// SPDX-License-Identifier: GPL-3.0-or-later
// The modal message box: one sentence, one OK button, no icon, the application's title as caption.
#pragma once

#include <QString>

namespace toolkit {

void ShowMessage(const QString& text);

}  // namespace toolkit
