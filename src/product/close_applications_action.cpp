#include "product/close_applications_action.h"

#include <windows.h>

#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "lib/win/run_log.h"

namespace {

constexpr int kMaxPasses = 15;
constexpr unsigned kRequestTimeoutMs = 5000;
constexpr DWORD kPauseMs = 2000;

// Asks one window of each class to close; whether any was found.
bool ClosePass(const TInstallerActionCloseApplications::TBounds& bounds, const std::function<void()>& beforeClosing) {
    bool found = false;
    for (const std::wstring& windowClass : TInstallerActionCloseApplications::WindowClasses()) {
        HWND window = FindWindowW(windowClass.c_str(), nullptr);
        if (!window) continue;
        if (!found && beforeClosing) beforeClosing();
        found = true;
        kwz::LogLine(L"Asked to close: a window of class " + windowClass);
        // A request that fails (the window is hung or does not answer in
        // time, or went away meanwhile) needs no handling here: a window
        // still there is found and asked again in the next pass.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, bounds.requestTimeoutMs, &result);
    }
    return found;
}

}  // namespace

TInstallerActionCloseApplications::TBounds TInstallerActionCloseApplications::DefaultBounds() {
    return {kMaxPasses, kRequestTimeoutMs, [] { Sleep(kPauseMs); }};
}

TInstallerActionCloseApplications::TBounds TInstallerActionCloseApplications::Bounds =
    TInstallerActionCloseApplications::DefaultBounds();

const std::vector<std::wstring>& TInstallerActionCloseApplications::WindowClasses() {
    static const std::vector<std::wstring> classes = {
        L"TYAVO2EditorForm",        // an editor window of version 2
        L"TYAVO2MainW",             // main window of version 2
        L"TYAVO3MainWindow",        // main window of version 3
        L"TYAVOATEForm",            // a companion tool
        L"TYAVOConverterMainForm",  // the converter
        L"TYAVOLibMainForm",        // the library tool
        L"TYAVOMainForm",           // main window of the current versions
    };
    return classes;
}

std::vector<std::wstring> TInstallerActionCloseApplications::CloseWindows(const TBounds& bounds,
                                                                          const std::function<void()>& beforeClosing) {
    for (int pass = 1;; ++pass) {
        const bool found = ClosePass(bounds, beforeClosing);
        bounds.pause();
        if (!found) return {};
        if (pass >= bounds.maxPasses) break;
    }
    std::vector<std::wstring> remaining;
    for (const std::wstring& windowClass : WindowClasses())
        if (FindWindowW(windowClass.c_str(), nullptr)) remaining.push_back(windowClass);
    return remaining;
}

std::wstring TInstallerActionCloseApplications::StillRunningMessage(const std::vector<std::wstring>& classes) {
    std::wstring names;
    for (const std::wstring& name : classes) names += (names.empty() ? L"" : L", ") + name;
    return kwz::LocalText(refusals::kStillRunning, {names});
}

void TInstallerActionCloseApplications::Execute() {
    SetStatusText(Text(keys::kStatusClosing));
    // The player is closed only for a package that will be installed: a
    // damaged one ends the run before the first window is asked to close.
    const std::vector<std::wstring> remaining =
        CloseWindows(Bounds, [] { Resources().WaitForProductPackage(); });
    if (!remaining.empty()) throw EInstallerInstallError(StillRunningMessage(remaining));
}
