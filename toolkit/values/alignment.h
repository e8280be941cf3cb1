// SPDX-License-Identifier: GPL-3.0-or-later
// How an entry aligns its text inside its field.
#pragma once

namespace toolkit {

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

}  // namespace toolkit
