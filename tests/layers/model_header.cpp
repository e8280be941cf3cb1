// SPDX-License-Identifier: GPL-3.0-or-later
// A header of the model.
#include "model/throw_model.h"
