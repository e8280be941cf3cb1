// SPDX-License-Identifier: GPL-3.0-or-later
// The program's claim on its desktop session: a small section of the paging file named after the program,
// which the first start creates and holds for the life of its process, with the program's top-level window in
// it for later starts to find.
#include "toolkit/platform/windows_instance.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace toolkit::windows {
namespace {

// What the section holds: the announced window, 0 until the holder has one. Written by the holder once,
// read by later starts in other processes.
struct SharedClaim {
    std::atomic<std::uint64_t> window;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the claim is shared between processes");

// The holder's view of its own section; the handle behind it stays open until the process ends.
SharedClaim* ownClaim = nullptr;

void BringToFront(HWND window)
{
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    SetForegroundWindow(window);
}

}  // namespace

bool ClaimSession(const char* name)
{
    const std::string sectionName = std::string("Local\\") + name;
    const HANDLE section =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedClaim), sectionName.c_str());
    if (section == nullptr) {
        return true;
    }
    // The section is created by exactly one of any number of starts at the same moment.
    const bool first = GetLastError() != ERROR_ALREADY_EXISTS;
    auto* claim = static_cast<SharedClaim*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedClaim)));
    if (claim == nullptr) {
        return first;
    }
    if (first) {
        ownClaim = claim;
        return true;
    }
    if (const std::uint64_t window = claim->window.load(); window != 0) {
        BringToFront(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)));
    }
    UnmapViewOfFile(claim);
    CloseHandle(section);
    return false;
}

void AnnounceWindow(unsigned long long window)
{
    if (ownClaim != nullptr) {
        ownClaim->window.store(window);
    }
}

}  // namespace toolkit::windows
