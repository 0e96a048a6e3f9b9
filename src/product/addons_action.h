// Starting the add-ons installer that travels in the setup package, with
// switches for the boxes ticked on the add-ons page.
#pragma once

#include <functional>
#include <string>

#include "core/installer_action.h"

class TInstallerActionAddonsInstall : public TInstallerAction {
public:
    void Execute() override;
    void PopulateSummary(TInstallerSummaryBuilder& builder) override;

    // Opens the file with the parameters through the shell, without waiting;
    // a launch that fails is ignored. Tests replace it.
    static std::function<void(const std::wstring& file, const std::wstring& parameters)> Launch;
    // The prefix of the private folder the installer is written into.
    static constexpr const wchar_t* kFolderPrefix = L"YAVO-Addons-";
};
