// Tying the player into Windows through its registration program
// "Elevator.exe", telling the shell that file associations changed, and
// undoing it all on uninstall.
#pragma once

#include <string>

#include "core/installer_action.h"
#include "product/update_tasks.h"

// Starts the registration program of the installation folder with the
// switches (each beginning with a blank) and waits for it, within bounds.
// Nothing is reported: a missing or failing program is passed over.
void RunRegistrationProgram(const std::wstring& installFolder, const std::wstring& switches);

// Registers the player with the shell after a fresh, non-portable install.
class TInstallerActionIntegrate : public TInstallerAction {
public:
    void Execute() override;
    void PopulateSummary(TInstallerSummaryBuilder& builder) override;

    // The registration program's switches for the choices of section
    // "Integration" (each true when missing), each beginning with a blank.
    static std::wstring Switches();
};

// Tells the shell that file associations changed.
class TInstallerActionUpdateShellCache : public TInstallerAction {
public:
    void Execute() override;
};

// The first product step of an uninstallation: context-menu libraries and
// the shell registrations, which need the product's files. The shortcuts and
// the uninstall registration go after the files (TInstallerActionUninstallFiles).
class TInstallerActionUninstallIntegration : public TInstallerAction {
public:
    TInstallerActionUninstallIntegration();
    void Execute() override;

private:
    TInstallerUpdateTaskList tasks_;
};
