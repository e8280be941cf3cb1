// SPDX-License-Identifier: GPL-3.0-or-later
// fontconfig's start, moved off the start-up's critical path: reading its configuration and font caches takes
// about 5 ms, which Qt would otherwise pay at the first text it measures. A warm-up made before Qt's application
// object does it on a thread of its own while Qt connects to the display.
#pragma once

#include <thread>

namespace toolkit {

class FontconfigWarmUp {
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

    // Waits for fontconfig's start to end. Call it before Qt's first font lookup: two starts at the same time
    // would each do the whole work.
    void Finish();

private:
    std::thread thread_;
};

}  // namespace toolkit
