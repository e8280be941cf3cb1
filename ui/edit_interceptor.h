// SPDX-License-Identifier: GPL-3.0-or-later
// The entry class of the window: the toolkit's entry with an Alignment of its text, used for the range entry
// and the verdict field.
#pragma once

#include "toolkit/controls/edit.h"
#include "toolkit/values/alignment.h"

namespace edit_interceptor {

class TEdit : public toolkit::TEdit {
    Q_OBJECT
public:
    using toolkit::TEdit::TEdit;

    void SetAlignment(toolkit::TAlignment alignment);

private:
    toolkit::TAlignment alignment_ = toolkit::taLeftJustify;
};

}  // namespace edit_interceptor
