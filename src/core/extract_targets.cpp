#include "core/extract_targets.h"

#include "core/extract_action.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "lib/device_names.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/reparse_points.h"
#include "lib/win/shell_folders.h"

namespace {

bool IsAbsolute(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool unc = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || unc;
}

// The longest root that holds path (a full path); empty when none does.
std::wstring RootOf(const std::wstring& path, const std::vector<std::wstring>& roots) {
    std::wstring best;
    for (const std::wstring& root : roots)
        if (path.size() > root.size() && kwz::StartsText(root, path) && root.size() > best.size()) best = root;
    return best;
}

[[noreturn]] void Refuse(const std::wstring& text) { throw EInstallerInstallError(text); }

}  // namespace

std::vector<std::wstring> ExtractTargetRoots() {
    TInstallerResources& resources = CurrentInstaller->Resources();
    std::vector<std::wstring> roots;
    // Without a temporary folder only targets under "$TEMP" fail (their
    // expansion raises the system's error); every other target is still fine.
    std::wstring temp;
    try {
        temp = kwz::GetTempFolder();
    } catch (const kwz::Exception&) {
    }
    for (const std::wstring& folder : {CurrentInstaller->DestPath(), temp, resources.DesktopFolder(),
                                       resources.StartMenuFolder(), resources.ProgramFilesFolder()})
        if (IsAbsolute(folder)) roots.push_back(kwz::IncludeTrailingBackslash(kwz::ExpandFileName(folder)));
    return roots;
}

void CheckExtractTarget(const std::wstring& target, const std::vector<std::wstring>& roots) {
    // A bare name would land in whatever folder the process happens to be in.
    if (kwz::ExtractFilePath(target).empty())
        Refuse(TInstallerExtractHelper::FormatText(keys::kFolderNotCreated, target));
    if (kwz::ExtractFileName(target).empty())
        Refuse(kwz::LocalText(refusals::kScriptFolderTarget, {target}));
    // Checked before the path is made full: the system turns a path with a
    // device part into the device itself.
    const std::wstring device = kwz::FindDevicePart(target);
    if (!device.empty())
        Refuse(kwz::LocalText(refusals::kScriptDevice, {device, target}));
    const std::wstring full = IsAbsolute(target) ? kwz::ExpandFileName(target) : std::wstring();
    const std::wstring root = RootOf(full, roots);
    if (root.empty())
        Refuse(kwz::LocalText(refusals::kScriptOutside, {target}));
    const std::wstring link = kwz::FindReparsePointBelow(root, full);
    if (!link.empty())
        Refuse(kwz::LocalText(refusals::kScriptThroughLink, {target, link}));
}
