// An installer over packages made in memory, for trying the product's
// actions one at a time: the script's shortcuts, extra setup files, the
// folders behind "$DESKTOP" and "$STARTMENU", the installed version and the
// Windows version the product's rules see.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "installer_builder.h"
#include "lib/strings.h"
#include "product/windows_version.h"
#include "scoped_override.h"
#include "test_product.h"

namespace testing_support {

// The test product, with an installed version the tests choose.
class TVersionedProduct : public TTestProductInfo {
public:
    int32_t GetInstalledVersion() override { return InstalledVersion; }
    bool CanUpdate() override { return Updatable; }
    static inline int32_t InstalledVersion = 0;
    static inline bool Updatable = false;
};

inline const std::wstring kProductTexts =
    EnglishTexts(L"[Common]\r\nA2=Shortcuts\r\nA9=Integration\r\nE3=Cannot create folder \"%s\".\r\n");

struct TProductRunSettings {
    std::wstring Dest;                   // with a trailing backslash
    TInstallerFlags Flags = 0;           // AUTO decides the command line
    std::string Shortcuts;               // "File" elements of the Shortcuts group
    test_packages::TEntries SetupFiles;  // besides the script and English
    std::wstring Desktop, StartMenu;     // "$DESKTOP", "$STARTMENU"
    std::wstring Texts = kProductTexts;  // "English.lng"
    int32_t InstalledVersion = 0;        // what the product finds at Dest
    bool Updatable = false;              // whether it can update that
};

// Makes the installer current; restores the seams it changed when it ends.
class TProductRun {
public:
    TProductRun(const TProductRunSettings& s, kwz::TWindowsVersion version = {10, 0, 19045})
        : version_(ProductWindowsVersion, [version] { return version; }),
          installedVersion_(TVersionedProduct::InstalledVersion, s.InstalledVersion),
          updatable_(TVersionedProduct::Updatable, s.Updatable) {
        const std::string script =
            "<?xml version=\"1.0\"?><setup><product><Settings><S name=\"ProductName\" value=\"YAVO\"/>"
            "</Settings><Shortcuts>" + s.Shortcuts + "</Shortcuts></product></setup>";
        builder_.Packages(SetupFiles(script, s.Texts, s.SetupFiles), {},
                          TInstallerResources::MakeFolders(s.Desktop, L"C:\\Program Files\\", s.StartMenu));
        const bool automatic = (s.Flags & FlagBit(ifAuto)) != 0;
        TInstaller& installer = builder_.Start(automatic ? AutoSwitch(s.Dest) : std::wstring());
        installer.SetDestPath(s.Dest);
        installer.SetFlags(s.Flags);
    }
    TProductRun(const TProductRun&) = delete;
    TProductRun& operator=(const TProductRun&) = delete;

    TInstaller& Installer() { return builder_.Installer(); }

private:
    TScopedOverride<std::function<kwz::TWindowsVersion()>> version_;
    TScopedOverride<int32_t> installedVersion_;
    TScopedOverride<bool> updatable_;
    // Last: the installer ends before the globals above are put back.
    TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, TVersionedProduct>(L"TVersionedProduct")};
};

}  // namespace testing_support
