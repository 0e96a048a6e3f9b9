/*
 * Answers the product questions from the installer's settings and folders. Names, paths and
 * versions come from CurrentInstaller's resources, which must exist before any getter runs. The
 * paths end with a backslash, and version ids are parsed strictly, then turned into text by
 * VersionIdToText.
 */
#include "core/product_info.h"

#include "core/installer.h"
#include "core/installer_resources.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"

TInstallerProductInfoClass ProductInfoClass;

namespace {

std::wstring Setting(const wchar_t* name) { return CurrentInstaller->Resources().GetSetting(name); }

}  // namespace

std::wstring VersionIdToText(int32_t id) {
    // The last digit is dropped: 5109 gives minor 10, and 5095 gives minor 9.
    int32_t minor = (id % 1000) / 10;
    std::wstring text = std::to_wstring(id / 1000) + L".";
    // Pads a one-digit minor, so 5095 reads "5.09".
    if (minor >= 0 && minor < 10) text += L"0";
    return text + std::to_wstring(minor);
}

std::wstring TInstallerProductInfo::GetDefaultPath() { return GetStandardPath(); }

std::wstring TInstallerProductInfo::GetStandardPath() {
    return kwz::IncludeTrailingBackslash(CurrentInstaller->Resources().ProgramFilesFolder() + GetName());
}

std::wstring TInstallerProductInfo::GetDefaultPortablePath() {
    std::wstring desktop = kwz::GetSpecialFolder(kwz::CSIDL_Desktop);
    // Falls back to the temp folder when the desktop folder cannot be found.
    if (desktop.empty()) desktop = kwz::GetTempFolder();
    return kwz::IncludeTrailingBackslash(desktop + GetName());
}

std::wstring TInstallerProductInfo::GetHomePage() { return Setting(L"HomePage"); }

std::wstring TInstallerProductInfo::GetName() {
    std::wstring name = Setting(L"ProductName");
    // Every folder, text and registration is made from the name: a setup
    // program without one cannot do anything.
    if (name.empty())
        throw EInstallerGeneralError(
            L"This setup program is damaged: its installation script names no product (the setting "
            L"\"ProductName\" is empty). Obtain a complete copy of the setup program.");
    return name;
}

std::wstring TInstallerProductInfo::GetPublisher() { return Setting(L"Publisher"); }

std::wstring TInstallerProductInfo::GetVersion() { return Setting(L"ProductVersion"); }

int32_t TInstallerProductInfo::GetVersionId() {
    std::wstring text = Setting(L"ProductVersionId");
    if (text.empty()) return 0;
    size_t i = 0;
    // One leading sign is allowed; a lone sign, any other character or an empty setting yields 0.
    if (text[0] == L'-' || text[0] == L'+') i = 1;
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return 0;
        value = value * 10 + (text[i] - L'0');
        // Stops once the magnitude passes 2^31, so long digit strings cannot overflow; 2147483648
        // itself survives for the negative case.
        if (value > 0x80000000LL) return 0;
    }
    if (text[0] == L'-') value = -value;
    // "-2147483648" passes, while "+2147483648" or "2147483648" yields 0.
    if (value > 0x7FFFFFFF || value < -0x80000000LL) return 0;
    return static_cast<int32_t>(value);
}

// Joins version and build date with ", "; an empty build date still leaves the separator.
std::wstring TInstallerProductInfo::GetFullVersion() { return GetVersion() + L", " + Setting(L"BuildDate"); }

std::wstring TInstallerProductInfo::GetVersionNo() { return Setting(L"ProductVersionNo"); }

std::wstring TInstallerProductInfo::GetInstalledVersionText() { return VersionIdToText(GetInstalledVersion()); }
