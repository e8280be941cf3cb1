// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher process on Windows. The lab writes the two sizes into an anonymous pipe and starts its own
// executable again with the pipe's read end and a handle to itself, and nothing else of its own, inherited. The
// watcher blocks on the pipe: the lab's word "restored" ends it quietly; the pipe breaking without that word
// means the lab's process is gone, however it went (TerminateProcess, a crash, wine's process killed), since the
// system closes a dead process's handles.
#include "toolkit/platform/windows_display_watcher.h"

#include "toolkit/platform/user32_display_backend.h"

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace toolkit::windows {
namespace {

constexpr wchar_t kRoleEntry[] = L"PROJECTILE_LAB_DISPLAY_WATCHER";  // "<lab process handle>;<pipe handle>"
constexpr char kRestored = 'R';
constexpr DWORD kWatcherEndWait = 2000;  // [ms] after the word, bound of the lab's wait for the watcher's end

struct WatchedSizes {
    std::uint16_t savedWidth;      // [px]
    std::uint16_t savedHeight;     // [px]
    std::uint16_t switchedWidth;   // [px]
    std::uint16_t switchedHeight;  // [px]
};

// Only an executable that looks for the watcher's role at its start may be started as its own watcher: any
// other (a test program linking the display backend) would run its whole self a second time.
bool executableAnswersWatcherRole = false;

struct InheritedHandles {
    HANDLE lab;
    HANDLE pipe;
};

std::optional<std::wstring> ImagePath(HANDLE process)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &length) != 0) {
            return std::wstring(path.data(), length);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() > 32768) {
            return std::nullopt;
        }
        path.resize(path.size() * 2);
    }
}

// The two handles the lab named, when they are what the lab gives its watcher: a pipe, and another live
// process of this very executable.
std::optional<InheritedHandles> HandlesFromTheLab()
{
    wchar_t value[64] = {};
    const DWORD length = GetEnvironmentVariableW(kRoleEntry, value, static_cast<DWORD>(std::size(value)));
    if (length == 0 || length >= std::size(value)) {
        return std::nullopt;
    }
    wchar_t* rest = nullptr;
    const auto lab = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(value, &rest, 10)));
    if (*rest != L';') {
        return std::nullopt;
    }
    const auto pipe = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(rest + 1, &rest, 10)));
    if (*rest != L'\0' || GetFileType(pipe) != FILE_TYPE_PIPE) {
        return std::nullopt;
    }
    const DWORD labId = GetProcessId(lab);
    if (labId == 0 || labId == GetCurrentProcessId() || WaitForSingleObject(lab, 0) != WAIT_TIMEOUT) {
        return std::nullopt;
    }
    const std::optional<std::wstring> labImage = ImagePath(lab);
    const std::optional<std::wstring> ownImage = ImagePath(GetCurrentProcess());
    if (!labImage || !ownImage ||
        CompareStringOrdinal(labImage->c_str(), -1, ownImage->c_str(), -1, TRUE) != CSTR_EQUAL) {
        return std::nullopt;
    }
    return InheritedHandles{lab, pipe};
}

bool ReadExactly(HANDLE pipe, void* data, DWORD size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        DWORD read = 0;
        if (ReadFile(pipe, bytes, size, &read, nullptr) == 0 || read == 0) {
            return false;
        }
        bytes += read;
        size -= read;
    }
    return true;
}

// The display as the lab's switch left it, and no one else's since: back to the saved size, as the lab's own
// end would have asked for it.
void RestoreIfStillSwitched(const WatchedSizes& sizes)
{
    DEVMODEA current{};
    current.dmSize = sizeof current;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current) == 0) {
        return;
    }
    if (current.dmPelsWidth == sizes.switchedWidth && current.dmPelsHeight == sizes.switchedHeight &&
        (current.dmPelsWidth != sizes.savedWidth || current.dmPelsHeight != sizes.savedHeight)) {
        DEVMODEA saved = BuildDisplayModeRequest(sizes.savedWidth, sizes.savedHeight);
        ChangeDisplaySettingsA(&saved, 0);
    }
}

[[noreturn]] void Watch(const InheritedHandles& handles)
{
    WatchedSizes sizes{};
    if (ReadExactly(handles.pipe, &sizes, sizeof sizes)) {
        char word = 0;
        if (!ReadExactly(handles.pipe, &word, 1) || word != kRestored) {
            RestoreIfStillSwitched(sizes);
        }
    }
    ExitProcess(0);
}

// Starts this executable again as the watcher of this process, with only `handles` inherited into it and the
// role entry naming them in its environment.
std::optional<PROCESS_INFORMATION> StartOwnExecutable(InheritedHandles handles)
{
    const std::optional<std::wstring> image = ImagePath(GetCurrentProcess());
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listStorage(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStorage.data());
    if (!image || InitializeProcThreadAttributeList(list, 1, 0, &listSize) == 0) {
        return std::nullopt;
    }
    // Only these two reach the watcher, whatever else of the lab's is inheritable.
    HANDLE inherited[] = {handles.lab, handles.pipe};
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // The watcher shows nothing: no busy cursor for it.
    startup.StartupInfo.dwFlags = STARTF_FORCEOFFFEEDBACK;
    startup.lpAttributeList = list;
    const std::wstring role = std::to_wstring(reinterpret_cast<std::uintptr_t>(handles.lab)) + L";" +
        std::to_wstring(reinterpret_cast<std::uintptr_t>(handles.pipe));
    std::wstring commandLine = L"\"" + *image + L"\"";
    std::optional<PROCESS_INFORMATION> started;
    // The entry goes to the watcher's environment alone: the lab's own is as it was, once the watcher is started.
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                  nullptr) != 0 &&
        SetEnvironmentVariableW(kRoleEntry, role.c_str()) != 0) {
        PROCESS_INFORMATION process{};
        if (CreateProcessW(image->c_str(), commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                           nullptr, nullptr, &startup.StartupInfo, &process) != 0) {
            started = process;
        }
        SetEnvironmentVariableW(kRoleEntry, nullptr);
    }
    DeleteProcThreadAttributeList(list);
    return started;
}

}  // namespace

void RunDisplayWatcherIfStartedAsOne()
{
    executableAnswersWatcherRole = true;
    if (const std::optional<InheritedHandles> handles = HandlesFromTheLab()) {
        Watch(*handles);
    }
}

DisplayWatcher::DisplayWatcher(std::uint16_t savedWidth, std::uint16_t savedHeight, std::uint16_t switchedWidth,
                               std::uint16_t switchedHeight)
{
    if (!executableAnswersWatcherRole) {
        return;
    }
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, nullptr, 0) == 0) {
        return;
    }
    HANDLE self = nullptr;
    const WatchedSizes sizes{savedWidth, savedHeight, switchedWidth, switchedHeight};
    DWORD written = 0;
    // The record fits the pipe's buffer: it is written before the watcher reads.
    std::optional<PROCESS_INFORMATION> started;
    if (SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0 &&
        DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                        PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, TRUE, 0) != 0 &&
        WriteFile(writeEnd, &sizes, sizeof sizes, &written, nullptr) != 0 && written == sizeof sizes) {
        started = StartOwnExecutable({self, readEnd});
    }
    CloseHandle(readEnd);
    if (self != nullptr) {
        CloseHandle(self);
    }
    if (!started) {
        CloseHandle(writeEnd);
        return;
    }
    CloseHandle(started->hThread);
    pipe_ = writeEnd;
    process_ = started->hProcess;
}

DisplayWatcher::~DisplayWatcher()
{
    if (pipe_ != nullptr) {
        CloseHandle(pipe_);
    }
    if (process_ != nullptr) {
        CloseHandle(process_);
    }
}

void DisplayWatcher::Dismiss()
{
    if (pipe_ == nullptr) {
        return;
    }
    DWORD written = 0;
    WriteFile(pipe_, &kRestored, 1, &written, nullptr);
    CloseHandle(pipe_);
    pipe_ = nullptr;
    WaitForSingleObject(process_, kWatcherEndWait);
}

}  // namespace toolkit::windows
