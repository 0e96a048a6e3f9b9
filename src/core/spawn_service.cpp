#include "core/spawn_service.h"

#include <shellapi.h>

HWND TInstallerSpawnService::window_ = nullptr;
std::function<void(const std::wstring&)> TInstallerSpawnService::LaunchOverride;

void TInstallerSpawnService::Initialize(HWND window) { window_ = window; }

void TInstallerSpawnService::Launch(const std::wstring& commandLine) {
    if (LaunchOverride) {
        LaunchOverride(commandLine);
        return;
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = commandLine.c_str();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}
