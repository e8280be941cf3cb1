// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the projectile lab.
#include "toolkit/application/application.h"
#include "ui/lab_window.h"

int main(int, char**)
{
    toolkit::Application.Initialize();
    toolkit::Application.CreateForm(labWindow);
    toolkit::Application.Run();
    return 0;
}
