// The add-ons action: its command line per ticked box, that "addons.ini" is
// not read when nothing is ticked, and the private folder the installer is
// written into.
#include "product/addons_action.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "core/file_deletion.h"
#include "core/package/package_reader.h"
#include "installer_builder.h"
#include "lib/win/shell_folders.h"
#include "product_run.h"
#include "pending_renames.h"
#include "scoped_override.h"
#include "scratch_folder.h"
#include "standin_log.h"
#include "test_files.h"
#include "wine_path.h"

using testing_support::TProductRun;
using testing_support::TProductRunSettings;

namespace {

const char kAddonsIni[] = "P4=YAVOAddons.exe\r\nP1=/NOEXTENSIONS\r\nP2=/VIEWER\r\nP3=/SHORTCUTS\r\nCL=/SILENT %s\r\n";

struct Launched {
    std::wstring file;
    std::wstring parameters;
};

class AddonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.Dest = dest_.Path();
        settings_.SetupFiles = {{L"addons.ini", kAddonsIni}, {L"YAVOAddons.exe", "add-ons installer"}};
        launch_.Set([this](const std::wstring& file, const std::wstring& parameters) {
            launched_.push_back({file, parameters});
        });
    }
    void TearDown() override {
        for (const auto& l : launched_) DeleteFolderTree(kwz::ExtractFilePath(l.file));
    }
    // Runs the action with the "Common" choices; the error's message, or empty.
    std::wstring Run(const std::string& common) {
        TProductRun run(settings_);
        run.Installer().Options.WriteSectionText(L"Common", kwz::Utf8ToWide(common));
        try {
            TInstallerActionAddonsInstall().Execute();
        } catch (const kwz::Exception& e) {
            return e.Message();
        }
        return std::wstring();
    }

    testing_support::TPendingRenames keepRenames_;
    TScratchFolder dest_;
    TProductRunSettings settings_;
    std::vector<Launched> launched_;
    testing_support::TScopedOverride<decltype(TInstallerActionAddonsInstall::Launch)> launch_{
        TInstallerActionAddonsInstall::Launch};
};

}  // namespace

TEST_F(AddonsTest, CommandLinePerTickedBox) {
    struct Case {
        std::string common;
        std::string parameters;
    };
    const Case cases[] = {
        {"AddonsExtensions=1\r\n", "/SILENT "},
        {"AddonsViewer=1\r\nAddonsExtensions=1\r\nAddonsShortcuts=1\r\n", "/SILENT /VIEWER /SHORTCUTS "},
        {"AddonsViewer=1\r\n", "/SILENT /NOEXTENSIONS /VIEWER "},
        {"AddonsShortcuts=1\r\n", "/SILENT /NOEXTENSIONS /SHORTCUTS "},
    };
    for (const Case& c : cases) {
        launched_.clear();
        ASSERT_EQ(Run(c.common), L"") << c.common;
        ASSERT_EQ(launched_.size(), 1u) << c.common;
        EXPECT_EQ(kwz::WideToUtf8(launched_[0].parameters), c.parameters) << c.common;
        EXPECT_EQ(testing_support::ReadAll(launched_[0].file), "add-ons installer");
    }
}

TEST_F(AddonsTest, NothingTickedReadsNothing) {
    // Without "addons.ini" in the packages only a run that needs it fails.
    settings_.SetupFiles = {};
    EXPECT_EQ(Run("AddonsViewer=0\r\n"), L"");
    EXPECT_TRUE(launched_.empty());
    EXPECT_NE(kwz::WideToUtf8(Run("AddonsViewer=1\r\n")).find("Cannot locate \"addons.ini\""), std::string::npos);
    EXPECT_TRUE(launched_.empty());
}

// Each run writes the installer into a new folder of its own, with a name
// nobody can foresee, inside the temporary folder; never to a fixed name in
// the shared temporary folder.
TEST_F(AddonsTest, InstallerGoesIntoANewPrivateFolder) {
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Run("AddonsViewer=1\r\n"), L"");
    ASSERT_EQ(launched_.size(), 2u);
    const std::wstring temp = kwz::GetTempFolder();
    EXPECT_FALSE(kwz::FileExists(temp + L"YAVOAddons.exe"));
    std::vector<std::wstring> folders;
    for (const auto& l : launched_) {
        EXPECT_EQ(kwz::ExtractFileName(l.file), L"YAVOAddons.exe");
        const std::wstring folder = kwz::ExtractFilePath(l.file);
        folders.push_back(folder);
        ASSERT_TRUE(kwz::StartsText(temp + TInstallerActionAddonsInstall::kFolderPrefix, folder))
            << kwz::WideToUtf8(folder);
        const std::wstring random = folder.substr(temp.size() + wcslen(TInstallerActionAddonsInstall::kFolderPrefix));
        EXPECT_EQ(random.size(), 17u) << kwz::WideToUtf8(folder);  // 16 hex digits and the backslash
    }
    EXPECT_NE(folders[0], folders[1]);
}

// The installer runs on after the action: it and its private folder are
// deleted at the next restart, which the run does not ask for (they are not
// part of the installation).
TEST_F(AddonsTest, InstallerAndItsFolderGoAtTheNextRestart) {
    ResetRestartRequired();
    const size_t before = testing_support::TPendingRenames::Entries().size();
    ASSERT_EQ(Run("AddonsViewer=1\r\n"), L"");
    ASSERT_EQ(launched_.size(), 1u);
    const std::vector<std::wstring> entries = testing_support::TPendingRenames::Entries();
    ASSERT_EQ(entries.size(), before + 4);
    EXPECT_EQ(kwz::UpperCase(entries[before]), kwz::UpperCase(L"\\??\\" + launched_[0].file));
    EXPECT_EQ(kwz::UpperCase(entries[before + 2]),
              kwz::UpperCase(L"\\??\\" + kwz::ExcludeTrailingBackslash(kwz::ExtractFilePath(launched_[0].file))));
    EXPECT_TRUE(entries[before + 1].empty() && entries[before + 3].empty());
    EXPECT_FALSE(RestartRequired());
}

// The installer's name in "addons.ini" becomes a file name in the private
// folder: anything but a plain file name is refused before a folder is made
// or anything is started, also when the package holds an entry of that name.
TEST_F(AddonsTest, InstallerNameMustBeAPlainFileName) {
    const char* names[] = {"..\\..\\h2evil.exe", "sub\\YAVOAddons.exe", "sub/YAVOAddons.exe", "..",
                           "C:YAVOAddons.exe", "C:\\YAVOAddons.exe", "YAVOAddons.exe:stream", "NUL", "aux.exe",
                           "YAVOAddons.exe.", "YAVOAddons.exe ", "", "\\\\host\\share\\x.exe"};
    const std::wstring temp = kwz::GetTempFolder();
    const auto privateFolders = [&temp] {
        int count = 0;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((temp + TInstallerActionAddonsInstall::kFolderPrefix + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return count;
        do ++count; while (FindNextFileW(find, &found));
        FindClose(find);
        return count;
    };
    const int before = privateFolders();
    for (const char* name : names) {
        settings_.SetupFiles = {{L"addons.ini", std::string("P4=") + name + "\r\nCL=%s\r\n"},
                                {kwz::Utf8ToWide(name), "hostile"}};
        const std::string error = kwz::WideToUtf8(Run("AddonsViewer=1\r\n"));
        EXPECT_EQ(error.rfind(std::string("The add-ons installer \"") + name +
                                  "\" named in \"addons.ini\" is not a plain file name: ", 0),
                  0u)
            << name << ": " << error;
    }
    EXPECT_TRUE(launched_.empty());
    EXPECT_EQ(privateFolders(), before);
    EXPECT_FALSE(kwz::FileExists(temp + L"..\\h2evil.exe"));
}

// The sample's setup package carries the add-ons installer stand-in, which
// the action really starts.
TEST(AddonsSample, StartsTheInstallerOfTheSetupPackage) {
    TScratchFolder dest;
    testing_support::TStandinLog log(dest.Path() + L"standin.log");
    {
        testing_support::TInstallerBuilder builder(ClassOf<TInstallerProductInfo, TTestProductInfo>(L"TTestProductInfo"));
        builder.Resources(testing_support::SampleResources);
        builder.Start(testing_support::AutoSwitch(dest.Path())).Options.WriteBool(L"Common", L"AddonsViewer", true);
        TInstallerActionAddonsInstall().Execute();
    }

    // The action does not wait for the installer.
    std::vector<std::string> lines;
    for (int i = 0; i < 200 && lines.empty(); ++i) {
        Sleep(50);
        lines = log.Take();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("YAVOAddons.exe: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("YAVO-Addons-"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("/SILENT /NOEXTENSIONS /VIEWER"), std::string::npos) << lines[0];

    WIN32_FIND_DATAW found{};
    const std::wstring temp = kwz::GetTempFolder();
    HANDLE find = FindFirstFileW((temp + TInstallerActionAddonsInstall::kFolderPrefix + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFolderTree(temp + found.cFileName + L"\\");
    } while (FindNextFileW(find, &found));
    FindClose(find);
}
