#include "ui/main_form.h"

#include "core/installer.h"
#include "lib/win/message_box.h"

namespace {

std::wstring FlagNames(const TInstaller& installer) {
    static const wchar_t* const names[] = {L"AUTO", L"PORTABLE", L"UPDATE", L"SILENT", L"RUN", L"NOBACKUP"};
    std::wstring text;
    for (unsigned i = 0; i < 6; ++i) {
        if (!installer.HasFlag(i)) continue;
        if (!text.empty()) text += L", ";
        text += names[i];
    }
    return text.empty() ? L"none" : text;
}

}  // namespace

bool RunMainForm() {
    // Until the wizard exists the window reports what the installer decided.
    TInstaller& installer = *CurrentInstaller;
    std::wstring text = std::wstring(L"Mode: ") +
                        (installer.Mode() == TInstallerMode::Install ? L"install" : L"uninstall") +
                        L"\nFlags: " + FlagNames(installer) + L"\nDestination: " + installer.DestPath();
    kwz::ShowMessageBox(nullptr, text, L"Setup", MB_OK | MB_ICONINFORMATION);
    return false;
}
