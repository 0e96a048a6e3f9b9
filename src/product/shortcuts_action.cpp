#include "product/shortcuts_action.h"

#include "core/extract_action.h"
#include "core/extract_targets.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/summary_builder.h"
#include "lib/exceptions.h"
#include "lib/ini_file.h"
#include "lib/path_parts.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/run_log.h"
#include "lib/win/shell_links.h"
#include "product/progress.h"
#include "product/windows_version.h"

namespace {

bool IntegrationChoice(const wchar_t* key) {
    const bool fallback = !CurrentInstaller->HasFlag(ifPortable);
    return TInstallerPersistent::Options().ReadBool(L"Integration", key, fallback);
}

// Whether the file name's extension is ".exe", ignoring case.
bool IsProgram(const std::wstring& path) {
    const std::wstring name = kwz::ExtractFileName(path);
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && kwz::SameText(name.substr(dot), L".exe");
}

}  // namespace

bool TInstallerActionShortcuts::ShortcutDesktop() { return IntegrationChoice(L"ShortcutDesktop"); }
bool TInstallerActionShortcuts::ShortcutStartMenu() { return IntegrationChoice(L"ShortcutStartMenu"); }

void TInstallerActionShortcuts::Execute() {
    SetStatusText(Text(keys::kStatusShortcuts));
    locations_.Clear();
    if (ShortcutDesktop()) locations_.Add(L"$DESKTOP");
    if (ShortcutStartMenu()) locations_.Add(L"$STARTMENU");
    const TInstallerScriptGroup& shortcuts = Resources().Script().Shortcuts;
    const size_t n = shortcuts.Count();
    for (size_t k = 0; k < n; ++k) {
        CreateShortcut(shortcuts.Items(k));
        SetProgress(PercentDone(k + 1, n));
    }
}

bool TInstallerActionShortcuts::InChosenPlace(const std::wstring& name) const {
    const std::wstring upper = kwz::UpperCase(name);
    for (const std::wstring& location : locations_)
        if (upper.find(location) != std::wstring::npos) return true;
    return false;
}

// Nothing here is an error: a shortcut that cannot be made is skipped.
void TInstallerActionShortcuts::CreateShortcut(const TInstallerScriptFile& entry) {
    if (!InChosenPlace(entry.Name)) return;
    // From Windows 8 on the start screen shows every link as an app of its
    // own: only links to programs are made there.
    const std::wstring target = entry.GetDisplayName();
    if (IsWindows8OrLater() && !IsProgram(target)) return;

    TInstallerResources& resources = Resources();
    const std::wstring linkFile = resources.ExpandPath(entry.Name);
    // A name that does not expand to a full path would land in whatever the
    // current folder is.
    const std::wstring folder = kwz::ExtractFilePath(linkFile);
    if (folder.empty()) return;
    try {
        // Checked as the extraction checks its targets: a shortcut folder
        // that is a link would put the shortcut where the link leads.
        CheckExtractTarget(linkFile, ExtractTargetRoots());
        CurrentInstaller->ExtractHelper().ForceDirectories(folder);
    } catch (const kwz::Exception& e) {
        kwz::LogLine(L"Shortcut not made: " + e.Message());
        return;
    }
    const std::wstring expandedTarget = resources.ExpandPath(target);
    std::wstring current;
    // A link that already points at the target is left as it is.
    if (kwz::FileExists(linkFile) && kwz::ReadShellLinkTarget(linkFile, current) && current == expandedTarget) return;
    if (kwz::FileExists(expandedTarget)) kwz::CreateShellLink(linkFile, expandedTarget);
}

void TInstallerActionShortcuts::PopulateSummary(TInstallerSummaryBuilder& builder) {
    builder.SetHeadingText(keys::kIntegrationShortcuts);
    if (ShortcutDesktop()) builder.AddItemText(keys::kIntegrationDesktop);
    if (ShortcutStartMenu()) builder.AddItemText(keys::kIntegrationStartMenu);
}
