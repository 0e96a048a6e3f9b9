#include "product/shell_integration.h"

#include <windows.h>
#include <shlobj.h>

#include "core/installer.h"
#include "core/summary_builder.h"
#include "lib/ini_file.h"
#include "lib/win/file_utils.h"
#include "lib/win/process_start.h"
#include "lib/win/run_log.h"
#include "product/progress.h"
#include "product/windows_version.h"

void RunRegistrationProgram(const std::wstring& installFolder, const std::wstring& switches) {
    // Quoted: a folder with blanks in its name (such as under "Program
    // Files") would otherwise have the system try "C:\Program.exe" first.
    // The wait is bounded: a registration program that hangs after becoming
    // idle keeps the run waiting a minute at most, then the run goes on.
    kwz::TProcessWait wait;
    wait.IdleMs = 5000;
    wait.EndMs = 60000;
    kwz::RunAndWait(L"\"" + installFolder + L"Elevator.exe\"" + switches, wait);
}

// --- TInstallerActionIntegrate ---

namespace {

bool Choice(const wchar_t* key) { return TInstallerPersistent::Options().ReadBool(L"Integration", key, true); }

}  // namespace

std::wstring TInstallerActionIntegrate::Switches() {
    std::wstring switches;
    if (Choice(L"IntegrateToWindows")) switches += L" /REG=L1 /REG=D1 /REG=R1";
    if (Choice(L"RegisterContextMenu")) switches += L" /REG=M1";
    if (Choice(L"AssociateWithFiles")) {
        switches += L" /REG=R2";
        // From Windows 8 on a program cannot make itself the default for a
        // file type: the registration program then shows the system's choice.
        if (IsWindows8OrLater() && !CurrentInstaller->HasFlag(ifAuto)) switches += L" /REG_UI";
    }
    return switches;
}

void TInstallerActionIntegrate::Execute() {
    const std::wstring& dest = CurrentInstaller->DestPath();
    if (!kwz::FileExists(dest + L"Elevator.exe")) return;
    const std::wstring switches = Switches();
    if (!switches.empty()) RunRegistrationProgram(dest, switches);
}

void TInstallerActionIntegrate::PopulateSummary(TInstallerSummaryBuilder& builder) {
    builder.SetHeadingText(keys::kIntegrationWindows);
    if (Choice(L"IntegrateToWindows")) builder.AddItemText(keys::kIntegrationIntegrate);
    if (Choice(L"RegisterContextMenu")) builder.AddItemText(keys::kIntegrationContextMenu);
    if (Choice(L"AssociateWithFiles")) builder.AddItemText(keys::kIntegrationAssociate);
}

// --- TInstallerActionUpdateShellCache ---

void TInstallerActionUpdateShellCache::Execute() {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
    kwz::LogLine(L"The shell was told that file associations changed.");
    // Gives the shell time to rebuild its icons before the run ends.
    Sleep(1000);
}

// --- TInstallerActionUninstallIntegration ---

TInstallerActionUninstallIntegration::TInstallerActionUninstallIntegration() {
    tasks_.push_back(std::make_unique<TInstallerUpdateTaskRemoveShellMenu>());
    tasks_.push_back(std::make_unique<TInstallerUpdateTaskRemoveFromRegistry>());
}

void TInstallerActionUninstallIntegration::Execute() {
    SetStatusText(Text(keys::kStatusShellRemoval));
    const size_t n = tasks_.size();
    for (size_t k = 0; k < n; ++k) {
        tasks_[k]->Execute(nullptr);
        SetProgress(PercentDone(k + 1, n));
    }
}
