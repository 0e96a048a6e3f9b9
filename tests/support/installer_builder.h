// Installers for in-process tests: the product's class and the resources
// (packages made in memory, or a test double) that the installer takes,
// replaced while the builder lives and put back when it ends.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "../native/package_fixture.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/product_info.h"
#include "lib/win/file_utils.h"
#include "scoped_override.h"
#include "wine_path.h"

namespace testing_support {

// An English language file ("English.lng") with the sections given.
inline std::wstring EnglishTexts(const std::wstring& sections) {
    return L"[File]\r\nName=English\r\nLangId=1033\r\n\r\n" + sections;
}

// The setup package's files of a test: the script and the English texts,
// then the other files given.
inline test_packages::TEntries SetupFiles(const std::string& script, const std::wstring& english,
                                          test_packages::TEntries more = {}) {
    more.insert(more.begin(), {{L"Install.xml", script}, {L"English.lng", test_packages::Utf8File(english)}});
    return more;
}

// "/AUTO" with the folder quoted (a trailing backslash dropped, as the
// switch's value would not keep the closing quote otherwise).
inline std::wstring AutoSwitch(const std::wstring& folder) {
    return L"/AUTO=\"" + kwz::ExcludeTrailingBackslash(folder) + L"\"";
}

// Resources without packages whose script has the settings given (and no
// others): for tests of what the product makes of its name and version.
class TSettingsResources : public TInstallerResources {
public:
    using TSettings = std::map<std::wstring, std::wstring>;
    explicit TSettingsResources(TSettings settings) : settings_(std::move(settings)) {}
    std::wstring GetSetting(const std::wstring& name) override {
        const auto it = settings_.find(name);
        return it == settings_.end() ? std::wstring() : it->second;
    }

private:
    TSettings settings_;
};

#ifdef YAVO_BUILD_DIR
// A package the build made for the sample product ("SETUP.ipk", "PRODUCT.ipk").
inline std::unique_ptr<TSetupPackageReader> SamplePackage(const char* name) {
    return std::make_unique<TSetupPackageReader>(WinePath(std::string(YAVO_BUILD_DIR) + "/sample/" + name));
}

// The resources of the sample's setup program.
inline std::unique_ptr<TInstallerResources> SampleResources() {
    return std::make_unique<TInstallerResources>(SamplePackage("SETUP.ipk"), SamplePackage("PRODUCT.ipk"));
}
#endif

class TInstallerBuilder {
public:
    using TFactory = std::function<std::unique_ptr<TInstallerResources>()>;

    // Makes the product's class current; the resources stay the ones the
    // factory made before until Packages or Resources replaces them.
    explicit TInstallerBuilder(TInstallerProductInfoClass product)
        : product_(ProductInfoClass, product), factory_(TInstaller::ResourcesFactory) {}
    // The installer ends before the globals are put back.
    ~TInstallerBuilder() { installer_.reset(); }
    TInstallerBuilder(const TInstallerBuilder&) = delete;
    TInstallerBuilder& operator=(const TInstallerBuilder&) = delete;

    // Each installer reads packages made of these files (made anew for each,
    // as the executable's are), with the given shell folders.
    TInstallerBuilder& Packages(test_packages::TEntries setup, test_packages::TEntries product = {},
                                TInstallerResources::TFolders folders = TInstallerResources::SystemFolders()) {
        return Resources([setup = std::move(setup), product = std::move(product), folders] {
            return std::make_unique<TInstallerResources>(test_packages::MakePackage(setup),
                                                         test_packages::MakePackage(product), folders);
        });
    }
    // Each installer takes what the factory makes.
    TInstallerBuilder& Resources(TFactory factory) {
        factory_.Set(std::move(factory));
        return *this;
    }
    // Each installer takes a new test double of that class.
    template <class TResources>
    TInstallerBuilder& Resources() {
        return Resources([] { return std::make_unique<TResources>(); });
    }
    // Each installer takes resources without packages with these settings.
    TInstallerBuilder& Settings(TSettingsResources::TSettings settings) {
        return Resources([settings = std::move(settings)] { return std::make_unique<TSettingsResources>(settings); });
    }
    // Makes the product's class current again (a test may change it).
    TInstallerBuilder& Product(TInstallerProductInfoClass product) {
        product_.Set(product);
        return *this;
    }

    // A new installer with the command line (the previous one ends first);
    // its texts come from the language file, as if the language dialog had
    // chosen it (with none, the texts stay unloaded).
    TInstaller& Start(const std::wstring& commandLine = L"", const std::wstring& language = L"English.lng") {
        installer_.reset();
        installer_ = std::make_unique<TInstaller>(commandLine);
        if (!language.empty())
            installer_->Resources().InitializeLanguages([language](TInstallerResources&) { return language; });
        return *installer_;
    }
    // The installer Start made last.
    TInstaller& Installer() { return *installer_; }
    bool Started() const { return installer_ != nullptr; }
    // Ends the installer before the builder ends.
    void End() { installer_.reset(); }

private:
    TScopedOverride<TInstallerProductInfoClass> product_;
    TScopedOverride<TFactory> factory_;
    std::unique_ptr<TInstaller> installer_;
};

}  // namespace testing_support
