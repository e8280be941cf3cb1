// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher process on Windows. The lab writes the saved mode into an anonymous pipe and starts its own
// executable again with the pipe's read end, a handle to itself and its standard error, and nothing else of its
// own, inherited. The watcher blocks on the pipe: the lab's word "restored" ends it quietly; the pipe breaking
// without that word means the lab's process is gone, however it went (TerminateProcess, a crash, wine's process
// killed), since the system closes a dead process's handles.
#include "toolkit/platform/windows_display_watcher.h"

#include "toolkit/platform/display_watch_protocol.h"
#include "toolkit/platform/display_watcher.h"
#include "toolkit/platform/user32_display_backend.h"

#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace toolkit::windows {
namespace {

constexpr wchar_t kRoleEntry[] = L"PROJECTILE_LAB_DISPLAY_WATCHER";  // "<lab process handle>;<pipe handle>"
constexpr DWORD kWatcherEndWait = 2000;  // [ms] after the word, bound of the lab's wait for the watcher's end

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

// The two handles the lab named, when they are what the lab gives its watcher: a pipe, and another process of
// this very executable, live or ended. The lab may be killed while its watcher is still starting: a watcher
// that took that for an ordinary start would open a second lab on the switched display.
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
    const DWORD labState = WaitForSingleObject(lab, 0);
    if (labId == 0 || labId == GetCurrentProcessId() || (labState != WAIT_TIMEOUT && labState != WAIT_OBJECT_0)) {
        return std::nullopt;
    }
    // The system may no longer name the image of a process that has ended.
    const std::optional<std::wstring> labImage = ImagePath(lab);
    const std::optional<std::wstring> ownImage = ImagePath(GetCurrentProcess());
    if (!ownImage || (!labImage && labState != WAIT_OBJECT_0) ||
        (labImage && CompareStringOrdinal(labImage->c_str(), -1, ownImage->c_str(), -1, TRUE) != CSTR_EQUAL)) {
        return std::nullopt;
    }
    return InheritedHandles{lab, pipe};
}

std::optional<DisplayMode> Parsed(const std::optional<std::string>& record)
{
    return record ? DisplayMode::FromRecord(*record) : std::nullopt;
}

// The pipe broke without the word: the saved size back, as the lab's own end would have asked for it, where the
// display is still as the lab left it.
watch::WatchEnd AfterBreak(const watch::WatchLog& log)
{
    const std::optional<DisplayMode> saved = Parsed(log.Saved());
    const std::optional<DisplayMode> current = DisplayMode::Current();
    if (!current || !watch::GiveBackAfterBreak(saved, Parsed(log.Switched()), *current, std::equal_to<>{})) {
        return watch::WatchEnd::LeftAlone;
    }
    DEVMODEA request =
        BuildDisplayModeRequest(static_cast<std::uint16_t>(saved->Width), static_cast<std::uint16_t>(saved->Height));
    return ChangeDisplaySettingsA(&request, 0) == DISP_CHANGE_SUCCESSFUL ? watch::WatchEnd::GaveBack
                                                                          : watch::WatchEnd::GiveBackFailed;
}

[[noreturn]] void End(watch::WatchEnd end)
{
    ReportOnStandardError(watch::WatchEndLine(end));
    ExitProcess(0);
}

[[noreturn]] void Watch(const InheritedHandles& handles)
{
    watch::WatchLog log;
    for (;;) {
        char bytes[4096];
        DWORD read = 0;
        if (ReadFile(handles.pipe, bytes, sizeof bytes, &read, nullptr) == 0 || read == 0 ||
            !log.Feed({bytes, read})) {
            break;
        }
        if (log.Restored()) {
            End(watch::WatchEnd::Dismissed);
        }
    }
    End(AfterBreak(log));
}

// Starts this executable again as the watcher of this process, with only `handles` (and this process's
// standard error, where it has one) inherited into it and the role entry naming them in its environment.
std::optional<PROCESS_INFORMATION> StartOwnExecutable(InheritedHandles handles, HANDLE standardError)
{
    const std::optional<std::wstring> image = ImagePath(GetCurrentProcess());
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listStorage(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStorage.data());
    if (!image || InitializeProcThreadAttributeList(list, 1, 0, &listSize) == 0) {
        return std::nullopt;
    }
    // Only these reach the watcher, whatever else of the lab's is inheritable.
    HANDLE inherited[] = {handles.lab, handles.pipe, standardError};
    const DWORD inheritedCount = standardError != nullptr ? 3 : 2;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // The watcher shows nothing: no busy cursor for it. It says on the lab's standard error how it ended.
    startup.StartupInfo.dwFlags = STARTF_FORCEOFFFEEDBACK | (standardError != nullptr ? STARTF_USESTDHANDLES : 0);
    startup.StartupInfo.hStdError = standardError;
    startup.lpAttributeList = list;
    const std::wstring role = std::to_wstring(reinterpret_cast<std::uintptr_t>(handles.lab)) + L";" +
        std::to_wstring(reinterpret_cast<std::uintptr_t>(handles.pipe));
    std::wstring commandLine = L"\"" + *image + L"\"";
    std::optional<PROCESS_INFORMATION> started;
    // The entry goes to the watcher's environment alone: the lab's own is as it was, once the watcher is started.
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  inheritedCount * sizeof(HANDLE), nullptr, nullptr) != 0 &&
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

// An inheritable copy of this process's standard error; nothing where it has none.
HANDLE InheritableStandardError()
{
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE copy = nullptr;
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE ||
        DuplicateHandle(GetCurrentProcess(), standardError, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS) == 0) {
        return nullptr;
    }
    return copy;
}

}  // namespace

std::optional<DisplayMode> DisplayMode::Current()
{
    DEVMODEA current{};
    current.dmSize = sizeof current;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current) == 0) {
        return std::nullopt;
    }
    return DisplayMode{current.dmPelsWidth, current.dmPelsHeight, current.dmBitsPerPel, current.dmDisplayFrequency};
}

std::string DisplayMode::ToRecord() const
{
    watch::RecordWriter record;
    record << std::uint64_t{Width} << std::uint64_t{Height} << std::uint64_t{BitsPerPel} << std::uint64_t{Frequency};
    return record.Text();
}

std::optional<DisplayMode> DisplayMode::FromRecord(std::string_view text)
{
    constexpr std::uint64_t kMax = 0xFFFFFFFF;
    watch::RecordReader record(text);
    std::uint64_t fields[4] = {};
    for (std::uint64_t& field : fields) {
        record.Read(field, kMax);
    }
    if (!record.Complete()) {
        return std::nullopt;
    }
    return DisplayMode{static_cast<std::uint32_t>(fields[0]), static_cast<std::uint32_t>(fields[1]),
                       static_cast<std::uint32_t>(fields[2]), static_cast<std::uint32_t>(fields[3])};
}

void ReportOnStandardError(std::string_view line)
{
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = std::string(line) + "\n";
    DWORD written = 0;
    WriteFile(standardError, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

DisplayWatcher::DisplayWatcher(const DisplayMode& saved)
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
    const HANDLE standardError = InheritableStandardError();
    const std::string message = watch::EncodeSaved(saved.ToRecord());
    DWORD written = 0;
    // The record fits the pipe's buffer: it is written before the watcher reads.
    std::optional<PROCESS_INFORMATION> started;
    if (SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0 &&
        DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                        PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, TRUE, 0) != 0 &&
        WriteFile(writeEnd, message.data(), static_cast<DWORD>(message.size()), &written, nullptr) != 0 &&
        written == message.size()) {
        started = StartOwnExecutable({self, readEnd}, standardError);
    }
    for (const HANDLE handle : {readEnd, self, standardError}) {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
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

void DisplayWatcher::Send(const std::string& message)
{
    if (pipe_ != nullptr) {
        DWORD written = 0;
        WriteFile(pipe_, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    }
}

void DisplayWatcher::Arm(const DisplayMode& switched)
{
    Send(watch::EncodeSwitched(switched.ToRecord()));
}

void DisplayWatcher::Dismiss()
{
    if (pipe_ == nullptr) {
        return;
    }
    Send(watch::EncodeRestored());
    CloseHandle(pipe_);
    pipe_ = nullptr;
    WaitForSingleObject(process_, kWatcherEndWait);
}

}  // namespace toolkit::windows

namespace toolkit {

void RunDisplayWatcherIfStartedAsOne()
{
    windows::executableAnswersWatcherRole = true;
    if (const std::optional<windows::InheritedHandles> handles = windows::HandlesFromTheLab()) {
        windows::Watch(*handles);
    }
}

}  // namespace toolkit
