// SPDX-License-Identifier: GPL-3.0-or-later
// Alignment of the window's entries.
#include "ui/aligned_edit.h"

// Maps the toolkit's alignment to Qt's horizontal flag, keeping the text vertically centred; a
// repeated value changes nothing.
void AlignedEdit::SetAlignment(toolkit::TAlignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    // Indexed by the enumerator's value, so the order here must follow the enum.
    constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    setAlignment(kHorizontal[alignment] | Qt::AlignVCenter);
}
