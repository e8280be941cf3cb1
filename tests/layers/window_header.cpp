// SPDX-License-Identifier: GPL-3.0-or-later
// A header of the window.
#include "ui/lab_window.h"
