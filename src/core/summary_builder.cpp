#include "core/summary_builder.h"

#include "core/installer.h"
#include "core/installer_resources.h"

void TInstallerSummaryBuilder::SetHeadingText(const std::wstring& section, const std::wstring& key) {
    SetHeading(CurrentInstaller->Resources().GetText(section, key));
}

void TInstallerSummaryBuilder::AddItem(const std::wstring& text) {
    if (!PendingHeading.empty()) {
        if (!Buffer.empty()) Buffer += L"\r\n";
        Buffer += PendingHeading + L"\r\n";
        PendingHeading.clear();
    }
    Buffer += L"    " + text + L"\r\n";
}

void TInstallerSummaryBuilder::AddItemText(const std::wstring& section, const std::wstring& key) {
    AddItem(CurrentInstaller->Resources().GetText(section, key));
}
