// An installer of the YAVO product over resources made in memory, with an
// installation folder in a scratch folder, for the tests of the product's
// actions and update tasks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "product/product_info_yavo.h"
#include "scratch_folder.h"

namespace lifecycle_test {

inline const std::wstring kEnglish = testing_support::EnglishTexts(
    L"[Common]\r\nA1=Backing up\r\nA3=Removing\r\nA4=Copying\r\nA5=Updating\r\nA6=Saving\r\n"
    L"E1=Cannot write \"%s\".\r\nE3=Cannot create folder \"%s\".\r\n\r\n"
    L"[PageSetup]\r\nTitle=Options\r\nLB1=Destination\r\nCB1=Update\r\nCB2=Normal\r\nCB3=Portable\r\n"
    L"CB4=Back up\r\nW3=Another copy\r\n");

// The product "YAVO" 5.10 (id 5109) that installs YAVO.exe and one plug-in,
// and the entries given.
inline std::string Script(const std::string& more = "") {
    return "<?xml version=\"1.0\"?><setup><product><Settings><S name=\"ProductName\" value=\"YAVO\"/>"
           "<S name=\"ProductVersion\" value=\"5.10\"/><S name=\"ProductVersionId\" value=\"5109\"/></Settings>"
           "<Components><File name=\"$DESTYAVO.exe\">good.txt</File>"
           "<File name=\"$DESTPlugins\\yavo_new.dll\">good.txt</File>" +
           more + "</Components></product></setup>";
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dest_ = scratch_.Path() + L"Dest\\";
        CreateDirectoryW(dest_.c_str(), nullptr);
    }

    // An automatic run into dest_ with more switches; the flags follow the
    // "YAVO.ini" found there.
    TInstaller& Start(const std::wstring& more = L"") {
        builder_.Packages(testing_support::SetupFiles(Script(moreComponents_), kEnglish), {{L"good.txt", "good"}});
        return builder_.Start(testing_support::AutoSwitch(dest_) + L" " + more);
    }

    // Writes "YAVO.ini" of an installed version into dest_.
    void Installed(int version, bool portable = false, const std::string& more = "") {
        scratch_.File(L"Dest\\YAVO.ini", "[System]\r\nVersion=" + std::to_string(version) +
                                             "\r\nUserMode=" + (portable ? "0" : "1") + "\r\n" + more);
    }

    bool Exists(const std::wstring& relative) const { return kwz::FileExists(dest_ + relative); }

    TScratchFolder scratch_;
    std::wstring dest_;
    std::string moreComponents_;  // script entries after the usual ones
    // Declared after the scratch folder: the installer ends before the folder goes.
    testing_support::TInstallerBuilder builder_{
        ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO")};
};

}  // namespace lifecycle_test
