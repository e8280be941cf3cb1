// SPDX-License-Identifier: GPL-3.0-or-later
// A header of the toolkit.
#include "toolkit/values/bounds.h"
