#include "ui/main_form.h"

#include "core/installer.h"
#include "core/installer_resources.h"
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
    // Until the wizard exists the window is a confirmation box: it shows what
    // the installer decided, runs on OK (at once with AUTO), and lists the
    // errors of a failed run.
    TInstaller& installer = *CurrentInstaller;
    if (!installer.HasFlag(ifAuto)) {
        std::wstring text = std::wstring(L"Mode: ") +
                            (installer.Mode() == TInstallerMode::Install ? L"install" : L"uninstall") +
                            L"\nFlags: " + FlagNames(installer) + L"\nDestination: " + installer.DestPath();
        if (kwz::ShowMessageBox(nullptr, text, L"Setup", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return true;
    }
    installer.Start(true);
    if (installer.HasErrors()) kwz::ShowMessageBox(nullptr, installer.ErrorText(), L"Setup", MB_OK | MB_ICONERROR);
    return false;
}
