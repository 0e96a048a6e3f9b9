// An installer over packages made in memory, for trying the product's
// actions one at a time: the script's shortcuts, extra setup files, the
// folders behind "$DESKTOP" and "$STARTMENU", the installed version and the
// Windows version the product's rules see.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "../native/package_fixture.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "product/windows_version.h"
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
    L"[File]\r\nName=English\r\nLangId=1033\r\n\r\n"
    L"[Common]\r\nA2=Shortcuts\r\nA9=Integration\r\nE3=Cannot create folder \"%s\".\r\n";

struct TProductRunSettings {
    std::wstring Dest;                   // with a trailing backslash
    TInstallerFlags Flags = 0;           // AUTO decides the command line
    std::string Shortcuts;               // "File" elements of the Shortcuts group
    test_packages::TEntries SetupFiles;  // besides the script and English
    std::wstring Desktop, StartMenu;     // "$DESKTOP", "$STARTMENU"
    std::wstring Texts = kProductTexts;  // "English.lng"
};

// Makes the installer current; restores the seams it changed when it ends.
class TProductRun {
public:
    TProductRun(const TProductRunSettings& s, kwz::TWindowsVersion version = {10, 0, 19045}) {
        ProductInfoClass = ClassOf<TInstallerProductInfo, TVersionedProduct>(L"TVersionedProduct");
        ProductWindowsVersion = [version] { return version; };
        savedFactory_ = TInstaller::ResourcesFactory;
        test_packages::TEntries setup = s.SetupFiles;
        setup.push_back({L"Install.xml",
                         "<?xml version=\"1.0\"?><setup><product><Settings><S name=\"ProductName\" value=\"YAVO\"/>"
                         "</Settings><Shortcuts>" + s.Shortcuts + "</Shortcuts></product></setup>"});
        setup.push_back({L"English.lng", test_packages::Utf8File(s.Texts)});
        const auto folders = TInstallerResources::MakeFolders(s.Desktop, L"C:\\Program Files\\", s.StartMenu);
        TInstaller::ResourcesFactory = [setup, folders] {
            return std::make_unique<TInstallerResources>(test_packages::MakePackage(setup),
                                                         test_packages::MakePackage({}), folders);
        };
        const bool automatic = (s.Flags & FlagBit(ifAuto)) != 0;
        installer_ = std::make_unique<TInstaller>(
            automatic ? L"/AUTO=\"" + kwz::ExcludeTrailingBackslash(s.Dest) + L"\"" : std::wstring());
        installer_->SetDestPath(s.Dest);
        installer_->Resources().InitializeLanguages([](TInstallerResources&) { return std::wstring(L"English.lng"); });
        installer_->SetFlags(s.Flags);
    }
    ~TProductRun() {
        installer_.reset();
        TVersionedProduct::Updatable = false;
        ProductWindowsVersion = kwz::GetWindowsVersion;
        TInstaller::ResourcesFactory = savedFactory_;
    }
    TProductRun(const TProductRun&) = delete;
    TProductRun& operator=(const TProductRun&) = delete;

    TInstaller& Installer() { return *installer_; }

private:
    std::function<std::unique_ptr<TInstallerResources>()> savedFactory_;
    std::unique_ptr<TInstaller> installer_;
};

}  // namespace testing_support
