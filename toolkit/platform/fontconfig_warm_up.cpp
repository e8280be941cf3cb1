// SPDX-License-Identifier: GPL-3.0-or-later
// FontconfigWarmUp: FcInit on a thread of its own.
#include "toolkit/platform/fontconfig_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace toolkit {

FontconfigWarmUp::FontconfigWarmUp() : thread_([] { FcInit(); }) {}

FontconfigWarmUp::~FontconfigWarmUp()
{
    Finish();
}

void FontconfigWarmUp::Finish()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace toolkit
