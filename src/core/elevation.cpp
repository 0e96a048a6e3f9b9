/*
 * Relaunches the running executable elevated through the shell's "runas" verb. It passes the copy
 * this process's spawn window in a /SKIPUAC argument, then waits for the copy's exit code. The
 * starter is injectable. A refused prompt becomes the cancelled exit code; other failures raise
 * the system error.
 */
#include "core/elevation.h"

#include <shellapi.h>

#include "core/installer_types.h"
#include "core/spawn_service.h"
#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"

namespace {

// The first call's size includes the terminator. A trailing backslash is added to the result.
std::wstring CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::wstring();
    std::wstring folder(size, L'\0');
    const DWORD n = GetCurrentDirectoryW(size, folder.data());
    if (n == 0 || n >= size) return std::wstring();
    folder.resize(n);
    return kwz::IncludeTrailingBackslash(folder);
}

}  // namespace

std::wstring ElevatedArguments(HWND spawnWindow, const std::wstring& args) {
    return L"/SKIPUAC=" + kwz::WindowHandleText(spawnWindow) + L" " + args;
}

int RelaunchElevated(const std::wstring& args, const TShellStarter& starter) {
    // Must come before Window() is read for the arguments below.
    TInstallerSpawnService::Initialize(nullptr);

    kwz::TShellStart start;
    start.Verb = L"runas";
    start.File = kwz::ExecutablePath();
    start.Parameters = ElevatedArguments(TInstallerSpawnService::Window(), args);
    start.Directory = CurrentFolder();
    start.Show = SW_SHOWNORMAL;
    start.Mask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS;
    static_assert((SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS) ==
                  0x800540);
    DWORD error = ERROR_SUCCESS;
    kwz::TKernelHandle process = starter(start, error);
    // A refused prompt is the user's answer, not an error.
    if (error == ERROR_CANCELLED) return ExitCode::UserCancelled;
    if (error != ERROR_SUCCESS) kwz::RaiseOSError(error);
    // A successful start that returns no process handle counts as success, without waiting.
    if (!process) return ExitCode::Success;
    return static_cast<int>(kwz::WaitForExitCode(process.Get()));
}
