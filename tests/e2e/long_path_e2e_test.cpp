// An installation whose files lie deeper than MAX_PATH: installed, backed up
// and cleared by an update, and removed by the uninstaller.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "e2e_support.h"
#include "lib/long_paths.h"
#include "lib/streams.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"
#include "process_runner.h"
#include "test_files.h"
#include "zip_entries.h"

namespace {

using e2e::Outcome;
using e2e::RunSetup;

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// A folder name of 57 characters.
std::wstring Name57(wchar_t letter) { return std::wstring(56, letter) + L'7'; }

// Creates the file and its folders below the existing folder root.
void WriteBelow(const std::wstring& root, const std::wstring& relative, const std::string& bytes) {
    const std::wstring path = root + relative;
    for (size_t at = path.find(L'\\', root.size()); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(kwz::FileSystemPath(path.substr(0, at)).c_str(), nullptr);
    kwz::TFileStream file(path, kwz::FileMode::Create);
    file.WriteBuffer(bytes.data(), bytes.size());
}

// Wine does not enforce MAX_PATH: every call here would work with the plain
// paths too, so these runs show that the paths the program hands over (the
// "\\?\" forms from 248 characters on) name the right files and folders,
// end to end. On Windows the same paths fail without those forms and the
// manifest's longPathAware.
class LongPathTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean() {
        DeleteFolderTree(top_);
        DeleteFolderTree(kwz::GetSpecialFolder(0x001a) + L"YAVO\\");  // the roaming application data
        TInstallerApplicationRepository::Unregister(L"YAVO");
    }
    std::wstring Args(const std::wstring& more) const {
        return L"/AUTO=\"" + kwz::ExcludeTrailingBackslash(dest_) + L"\" " + more;
    }
    bool Exists(const std::wstring& relative) const { return kwz::FileExists(dest_ + relative); }

    const std::wstring top_ = L"C:\\Apps\\" + Name57(L'a');
    // 240 characters, near the longest destination the program takes (247).
    const std::wstring dest_ = top_ + L"\\" + Name57(L'b') + L"\\" + Name57(L'c') + L"\\" + Name57(L'd') + L"\\";
};

TEST_F(LongPathTest, InstallUpdateAndUninstallBeyondMaxPath) {
    ASSERT_EQ(dest_.size(), 240u);
    // Installed: a plug-in lies beyond MAX_PATH, the help page and the
    // uninstaller between the limit of folders (248) and MAX_PATH.
    Outcome run = RunSetup(Args(L"/SILENT"));
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    const std::wstring plugin = L"Plugins\\yavo_wasapi.dll", help = L"Help\\playback.html";
    EXPECT_GT((dest_ + plugin).size(), 260u);
    for (const std::wstring& file : {plugin, help, std::wstring(L"Uninstall.exe")}) {
        EXPECT_GE((dest_ + file).size(), kwz::kClassicPathLimit);
        EXPECT_TRUE(Exists(file)) << Text(file);
    }

    // Files of the person's own, far deeper: one in the skins, which an
    // update keeps, one in a folder the update clears.
    const std::wstring deep = Name57(L'e') + L"\\" + Name57(L'f') + L"\\";
    const std::wstring kept = L"Skins\\" + deep + L"mine.yskin", cleared = L"Other\\" + deep + L"other.txt";
    WriteBelow(dest_, kept, "mine");
    WriteBelow(dest_, cleared, "other");
    ASSERT_GT((dest_ + cleared).size(), 360u);

    // Updated: everything is archived (the deep entries too), the kept file
    // stays, the cleared one and the folder that held it go.
    run = RunSetup(Args(L"/UPDATE /SILENT"));
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    const std::vector<std::wstring> archives = testing_support::Names(dest_ + L"!Backup\\");
    ASSERT_EQ(archives.size(), 1u);
    const auto entries = testing_support::ZipEntries(testing_support::ReadAll(dest_ + L"!Backup\\" + archives[0]));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    const std::string deepEntry = Text(Name57(L'e') + L"/" + Name57(L'f') + L"/");
    for (const std::string& expected :
         {std::string("Program/Plugins/yavo_wasapi.dll"), std::string("Program/Help/playback.html"),
          "Program/Skins/" + deepEntry + "mine.yskin", "Program/Other/" + deepEntry + "other.txt"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(testing_support::ReadAll(dest_ + kept), "mine");
    EXPECT_FALSE(Exists(cleared));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"Other\\" + deep));
    EXPECT_TRUE(Exists(plugin));

    // Uninstalled: the recorded files and the backups go, the person's own
    // file stays.
    testing_support::TestProcess uninstaller(dest_ + L"Uninstall.exe", L"/AUTO /SILENT");
    EXPECT_EQ(uninstaller.WaitExitCode(120000), 0);
    e2e::WaitForRunsToEnd();
    for (const std::wstring& file : {plugin, help, std::wstring(L"Uninstall.exe"), std::wstring(L"YAVO.exe")})
        EXPECT_FALSE(Exists(file)) << Text(file);
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"Plugins"));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"!Backup"));
    EXPECT_EQ(testing_support::ReadAll(dest_ + kept), "mine");
}

}  // namespace
