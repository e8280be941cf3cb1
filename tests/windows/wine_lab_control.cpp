// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows tests do to the running lab from inside wine, as another Windows program would:
//   wine_lab_control.exe terminate   TerminateProcess on the lab's process
//   wine_lab_control.exe crash       a thread started in the lab at address 0: an access violation there
//   wine_lab_control.exe mode W H    a display mode change of this program's own (ChangeDisplaySettingsA)
//   wine_lab_control.exe foreground  whether the lab's window is the foreground window
// The lab is found by its window's caption. Exit code 0 when done (or the lab is in the foreground), 1 when the
// lab or the change was refused (or another window is in the foreground).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr wchar_t kLabCaption[] = L"Лабораторные работы ";

HANDLE OpenLab(DWORD access)
{
    const HWND window = FindWindowW(nullptr, kLabCaption);
    DWORD process = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &process) == 0) {
        std::printf("no lab window\n");
        return nullptr;
    }
    return OpenProcess(access, FALSE, process);
}

int Terminate()
{
    const HANDLE lab = OpenLab(PROCESS_TERMINATE);
    return lab != nullptr && TerminateProcess(lab, 1) != 0 ? 0 : 1;
}

int Crash()
{
    const HANDLE lab = OpenLab(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                               PROCESS_VM_WRITE | PROCESS_VM_READ);
    if (lab == nullptr) {
        return 1;
    }
    const HANDLE thread = CreateRemoteThread(lab, nullptr, 0, nullptr, nullptr, 0, nullptr);
    return thread != nullptr ? 0 : 1;
}

int SetMode(DWORD width, DWORD height)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}

int Foreground()
{
    const HWND lab = FindWindowW(nullptr, kLabCaption);
    return lab != nullptr && GetForegroundWindow() == lab ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "terminate") == 0) {
        return Terminate();
    }
    if (argc == 2 && std::strcmp(argv[1], "crash") == 0) {
        return Crash();
    }
    if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) {
        return Foreground();
    }
    if (argc == 4 && std::strcmp(argv[1], "mode") == 0) {
        return SetMode(std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10));
    }
    std::fprintf(stderr, "usage: wine_lab_control.exe terminate | crash | foreground | mode WIDTH HEIGHT\n");
    return 2;
}
