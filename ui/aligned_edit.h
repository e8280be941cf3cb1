// SPDX-License-Identifier: GPL-3.0-or-later
// The window's entry with an alignment of its text: the toolkit's entry aligns left only; the range entry keeps
// that and the verdict field is centred.
#pragma once

#include "toolkit/values/alignment.h"
#include "toolkit/controls/edit.h"

class AlignedEdit : public toolkit::TEdit {
    Q_OBJECT
public:
    using toolkit::TEdit::TEdit;

    void SetAlignment(toolkit::TAlignment alignment);

private:
    toolkit::TAlignment alignment_ = toolkit::taLeftJustify;
};
