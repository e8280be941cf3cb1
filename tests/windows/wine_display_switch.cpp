// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows program for the end-to-end check of the display switch under wine: the toolkit's screen object on
// the user32 backend, used as the window uses it at start (ask for 1600 x 900) and at the end (restore), with the
// size found at start reported first. After each step it prints the size it reads and waits for a line on its input, so that
// the display can be looked at from outside while the program still runs.
#include "toolkit/application/screen.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uint16_t kLabWidth = 1600;  // [px]
constexpr std::uint16_t kLabHeight = 900;  // [px]

void Report(const char* what, int width, int height)
{
    std::printf("%s %dx%d\n", what, width, height);
    std::fflush(stdout);
}

bool GoOnWhenTold()
{
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

}  // namespace

int main()
{
    using toolkit::Screen;
    const toolkit::DisplaySize saved = Screen.Size();
    Report("saved", saved.Width, saved.Height);
    Screen.RequestDisplayMode(kLabWidth, kLabHeight);
    Report("switched", Screen.Width(), Screen.Height());
    if (!GoOnWhenTold())
        return 1;
    Screen.RestoreDisplayMode();
    Report("restored", Screen.Width(), Screen.Height());
    return GoOnWhenTold() ? 0 : 1;
}
