#include "product/config_action.h"

#include <windows.h>

#include "core/extract_action.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "lib/ini_file.h"
#include "lib/win/file_utils.h"
#include "lib/win/reparse_points.h"
#include "lib/win/os_error.h"
#include "lib/win/run_log.h"

void TInstallerActionConfig::Execute() {
    SetStatusText(Text(keys::kStatusConfiguration));
    TInstaller& installer = *CurrentInstaller;
    const std::wstring path = installer.DestPath() + L"YAVO.ini";
    // Every section but these two stays as the installed copy left it. A
    // configuration file that is a link or has a second name is another
    // file: it is not read (its content stays out of the installation) and
    // the new file replaces the name only.
    kwz::TKWZIniFile config;
    if (!kwz::FileExists(path) || kwz::IsPlainSingleFile(path)) {
        config.LoadFromFile(path);
    } else {
        kwz::LogLine(L"Not read (a link or a second name of another file): " + path);
        config.SetFileName(path);
    }
    config.WriteSectionText(L"Integration", installer.Options.ReadSectionText(L"Integration"));
    // "System" holds exactly these keys, in this order.
    config.EraseSection(L"System");
    config.WriteBool(L"System", L"UserMode", !installer.HasFlag(ifPortable));
    config.WriteString(L"System", L"DefaultLang", installer.Resources().LanguageName() + L".lng");
    config.WriteInteger(L"System", L"Version", installer.ProductInfo().GetVersionId());
    // Saved here rather than by the destructor, which cannot report a failure.
    if (!config.UpdateFile()) {
        const DWORD code = GetLastError();
        throw EInstallerInstallError(TInstallerExtractHelper::FormatText(keys::kFileNotWritten, path) + L"\r\n" +
                                     kwz::SystemErrorMessage(code));
    }
    kwz::LogLine(L"Written: " + path);
}
