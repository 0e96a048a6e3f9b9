#include "core/spawn_service.h"

#include <shellapi.h>

#include "core/installer_errors.h"
#include "core/language_keys.h"
#include "lib/exceptions.h"
#include "lib/strings.h"
#include "lib/win/os_error.h"
#include "lib/win/run_log.h"
#include "lib/win/system_info.h"
#include "lib/win/file_utils.h"
#include "lib/win/handles.h"

std::function<void(const std::wstring&)> TInstallerSpawnService::LaunchOverride;
std::function<void(const std::wstring&, const std::wstring&)> TInstallerSpawnService::ShellOpenOverride;
unsigned TInstallerSpawnService::RequestTimeoutMs = 20000;

namespace {

const wchar_t kWindowClass[] = L"TInstallerSpawnService";

// The service's process-wide state; an own window is destroyed with it at
// shutdown.
struct TSpawnState {
    kwz::TWindowHandle OwnWindow;
    HWND Window = nullptr;
    UINT Token = 0;
};

TSpawnState& State() {
    static TSpawnState state;
    return state;
}

// What explorer.exe is given to open: a command that is the path of an
// existing file or folder alone goes quoted, so that a space in it does not
// split it; anything else (a URL, a program with switches, a quoted path) as
// it is.
std::wstring ExplorerParameters(const std::wstring& commandLine) {
    if (commandLine.find(L'"') != std::wstring::npos || commandLine.find(L' ') == std::wstring::npos)
        return commandLine;
    if (!kwz::FileExists(commandLine) && !kwz::DirectoryExists(commandLine)) return commandLine;
    // A backslash before the closing quote would escape it.
    return L"\"" + kwz::ExcludeTrailingBackslash(commandLine) + L"\"";
}

// Opens file with the shell: verb "open", no working directory, SW_SHOW. The
// result is not reported.
void ShellOpen(const std::wstring& file, const std::wstring& parameters) {
    if (TInstallerSpawnService::ShellOpenOverride) {
        TInstallerSpawnService::ShellOpenOverride(file, parameters);
        return;
    }
    ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                  SW_SHOW);
}

// Whether the window received from the command line still is a spawn
// window: the first process may have ended, and a number on the command line
// may name any window (65535 even means every top-level window).
bool IsSpawnWindow(HWND window) {
    if (!IsWindow(window)) return false;
    wchar_t name[64] = {};
    if (GetClassNameW(window, name, 64) == 0) return false;
    return std::wstring(name) == kWindowClass;
}

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) kwz::RaiseLastOSError();
}

}  // namespace

void TInstallerSpawnService::Initialize(HWND window) {
    TSpawnState& state = State();
    if (state.Window) throw kwz::Exception(L"SpawnService is already initialized");
    UINT token = RegisterWindowMessageW(L"SpawnToken");
    if (token == 0) kwz::RaiseLastOSError();
    if (window) {
        state.Window = window;
    } else {
        RegisterWindowClass(WindowProc);
        HWND own = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        if (!own) kwz::RaiseLastOSError();
        state.OwnWindow = kwz::TWindowHandle(own);
        state.Window = own;
    }
    state.Token = token;
}

void TInstallerSpawnService::Finalize() {
    TSpawnState& state = State();
    state.OwnWindow.Reset();
    state.Window = nullptr;
}

HWND TInstallerSpawnService::Window() { return State().Window; }

bool TInstallerSpawnService::OwnsWindow() { return static_cast<bool>(State().OwnWindow); }

UINT TInstallerSpawnService::Token() { return State().Token; }

void TInstallerSpawnService::Spawn(const std::wstring& commandLine) {
    kwz::LogLine(L"Started in the user's context: " + commandLine);
    if (LaunchOverride) {
        LaunchOverride(commandLine);
        return;
    }
    TSpawnState& state = State();
    if (!state.Window || state.OwnWindow || !IsSpawnWindow(state.Window)) {
        // The shell starts the program in the user's own session, with the
        // user's rights, even when this process is elevated.
        if (kwz::IsWindowsVistaOrLater())
            ShellOpen(L"explorer.exe", ExplorerParameters(commandLine));
        else
            ShellOpen(commandLine, std::wstring());
        return;
    }
    COPYDATASTRUCT request{};
    request.dwData = state.Token;
    request.cbData = static_cast<DWORD>(commandLine.size() * sizeof(wchar_t));
    request.lpData = const_cast<wchar_t*>(commandLine.data());
    // A window whose process has ended loses the request without notice. One
    // whose process does not answer (hung, or never pumping its messages)
    // would hold this process forever: the request is given up after the
    // time-out, and the launch fails.
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(state.Window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request),
                            SMTO_NORMAL | SMTO_ABORTIFHUNG, RequestTimeoutMs, &result) == 0 &&
        IsWindow(state.Window))
        throw EInstallerGeneralError(kwz::LocalText(errors::kNotStarted, {commandLine}));
}

LRESULT CALLBACK TInstallerSpawnService::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (request && request->dwData == State().Token) {
            try {
                std::wstring commandLine;
                if (request->cbData >= 2 && request->lpData)
                    commandLine.assign(static_cast<const wchar_t*>(request->lpData), request->cbData / 2);
                ShellOpen(commandLine, std::wstring());
            } catch (...) {
                // A launch request that cannot be carried out is lost; nothing
                // may unwind into the system.
            }
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
