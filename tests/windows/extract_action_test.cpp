// The extraction action on scripts made in memory: targets it refuses before
// writing anything, and writes that fail without leaving a half-written file.
#include "core/extract_action.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "core/installer.h"
#include "core/installer_errors.h"
#include "folder_link.h"
#include "installer_builder.h"
#include "lib/replacing_file_stream.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "scratch_folder.h"
#include "test_product.h"
#include "test_files.h"


namespace {

using testing_support::ReadAll;
using testing_support::Names;

const std::wstring kEnglish = testing_support::EnglishTexts(
    L"[Common]\r\nA4=Copying\r\nA7=Uninstaller\r\nE1=Cannot write \"%s\".\r\nE3=Cannot create folder \"%s\".\r\n"
    L"QM2=In use: %s\r\n");

std::string Script(const std::string& components) {
    return "<?xml version=\"1.0\"?><setup><product><Settings><S name=\"ProductName\" value=\"YAVO\"/>"
           "<S name=\"ProductVersion\" value=\"5.10\"/></Settings><Components>" +
           components + "</Components></product></setup>";
}

std::string Entry(const std::wstring& target, const char* source = "good.txt") {
    return "<File name=\"" + kwz::WideToUtf8(target) + "\">" + source + "</File>";
}

class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override { dest_ = scratch_.Path() + L"Dest\\"; }
    void TearDown() override {
        kwz::TReplacingFileStream::FailWriteAfter(-1);
        builder_.End();
    }

    // Runs the extraction of the components into dest_ (a portable run, so
    // nothing is registered); the error's message, or empty.
    std::wstring Run(const std::string& components) {
        builder_.Packages(testing_support::SetupFiles(Script(components), kEnglish),
                          {{L"good.txt", "good"}, {L"other.txt", "other"}});
        builder_.Start(testing_support::AutoSwitch(dest_) + L" /PORTABLE /SILENT");
        try {
            TInstallerActionExtract().Execute();
        } catch (const kwz::Exception& e) {
            return e.Message();
        }
        return std::wstring();
    }

    TScratchFolder scratch_;
    std::wstring dest_;
    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, TTestProductInfo>(L"TTestProductInfo")};
};

}  // namespace

// Each refused target ends the action before the first file is written.
TEST_F(ExtractTest, RefusedTargetsWriteNothing) {
    TScratchFolder outside;
    CreateDirectoryW(dest_.c_str(), nullptr);
    const testing_support::TFolderLink linked(dest_ + L"Linked", kwz::ExcludeTrailingBackslash(outside.Path()));
    const testing_support::TFolderLink plugins(dest_ + L"Plugins", kwz::ExcludeTrailingBackslash(outside.Path()));
    ASSERT_TRUE(linked.Made() && plugins.Made());

    struct Case {
        std::wstring target;
        std::string message;  // a part of the error
    };
    const Case cases[] = {
        {L"$DESTaux.dll", "names the device \"aux.dll\""},
        {L"$DESTPlugs\\Nul.txt", "names the device \"Nul.txt\""},
        {L"$DESTcom1\\x.dll", "names the device \"com1\""},
        {L"$DESTlpt9 .log. ", "names the device \"lpt9 .log\""},
        {L"$DESTCON", "names the device \"CON\""},
        {L"bare.txt", "Cannot create folder \"bare.txt\"."},
        {L"C:\\Windows\\yavo-test.dll", "outside the folders it may write to: \"C:\\Windows\\yavo-test.dll\""},
        {L"Plugins\\relative.dll", "outside the folders it may write to: \"Plugins\\relative.dll\""},
        {L"$DEST", "names a folder, not a file"},
        {L"$DESTLinked\\x.dll", "leads through the link"},
        {L"$DESTPlugins\\Sub\\yavo_flac.dll", "leads through the link"},
    };
    for (const Case& c : cases) {
        const std::wstring error = Run(Entry(L"$DESTfirst.txt") + Entry(c.target));
        EXPECT_NE(kwz::WideToUtf8(error).find(c.message), std::string::npos)
            << kwz::WideToUtf8(c.target) << ": " << kwz::WideToUtf8(error);
        EXPECT_FALSE(kwz::FileExists(dest_ + L"first.txt")) << kwz::WideToUtf8(c.target);
        EXPECT_FALSE(kwz::FileExists(dest_ + L"Uninstall.exe")) << kwz::WideToUtf8(c.target);
    }
    EXPECT_TRUE(Names(outside.Path()).empty());
    EXPECT_FALSE(kwz::FileExists(L"C:\\Windows\\yavo-test.dll"));
}

// Targets under the other folders that the path variables name are allowed.
TEST_F(ExtractTest, TargetsUnderThePathVariablesAreWritten) {
    const std::wstring temp = L"$TEMPyavo-extract-" + std::to_wstring(GetCurrentProcessId()) + L"\\t.txt";
    EXPECT_EQ(Run(Entry(L"$DESTgood.txt") + Entry(temp, "other.txt")), L"");
    EXPECT_EQ(ReadAll(dest_ + L"good.txt"), "good");
    const std::wstring written = builder_.Installer().Resources().ExpandPath(temp);
    EXPECT_EQ(ReadAll(written), "other");
    DeleteFileW(written.c_str());
    RemoveDirectoryW(kwz::ExtractFilePath(written).c_str());
}

// A system that cannot name its temporary folder fails only targets under
// "$TEMP" (with the system's error), not an installation that writes none.
TEST_F(ExtractTest, NoTemporaryFolderFailsOnlyTargetsUnderIt) {
    struct RestoreTmp {
        wchar_t saved[4096] = {};
        bool had = GetEnvironmentVariableW(L"TMP", saved, 4096) > 0;
        ~RestoreTmp() { SetEnvironmentVariableW(L"TMP", had ? saved : nullptr); }
    } restore;
    // Wine refuses a TMP longer than the path limit; Windows may hand it back,
    // and then the targets below are simply written.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", (L"C:\\" + std::wstring(300, L'a')).c_str()));
    EXPECT_EQ(Run(Entry(L"$DESTgood.txt")), L"");
    EXPECT_EQ(ReadAll(dest_ + L"good.txt"), "good");
    const std::wstring error = Run(Entry(L"$DESTgood.txt") + Entry(L"$TEMPt.txt", "other.txt"));
    if (!error.empty()) EXPECT_EQ(error.rfind(L"System Error.", 0), 0u) << kwz::WideToUtf8(error);
}

// A write that fails (as on a full disk) keeps the previous file of that name
// and leaves no temporary file: a product file, "Uninstall.exe" and
// "Uninstall.dat" alike.
TEST_F(ExtractTest, FailedWritesKeepThePreviousFiles) {
    CreateDirectoryW(dest_.c_str(), nullptr);
    const std::string components = Entry(L"$DESTgood.txt") + Entry(L"$DESTother.txt", "other.txt");
    ASSERT_EQ(Run(components), L"");
    const std::string uninstaller = ReadAll(dest_ + L"Uninstall.exe");
    const std::string data = ReadAll(dest_ + L"Uninstall.dat");
    const std::vector<std::wstring> names = Names(dest_);
    ASSERT_EQ(names.size(), 4u);

    scratch_.File(L"Dest\\good.txt", "old good");
    scratch_.File(L"Dest\\Uninstall.exe", "old exe");
    scratch_.File(L"Dest\\Uninstall.dat", "old dat");
    // Writes of this run: one per product file, one per 256 KiB of the
    // uninstaller, then the data package.
    const int exeWrites = static_cast<int>((uninstaller.size() + 256 * 1024 - 1) / (256 * 1024));
    struct Case {
        int writesBefore;
        const char* failing;
        const char* good;  // good.txt afterwards: written when the failure came later
        bool exeWritten;
    };
    for (const Case c : {Case{0, "good.txt", "old good", false}, Case{2, "Uninstall.exe", "good", false},
                         Case{2 + exeWrites - 1, "Uninstall.exe", "good", false},
                         Case{2 + exeWrites, "Uninstall.dat", "good", true}}) {
        kwz::TReplacingFileStream::FailWriteAfter(c.writesBefore);
        const std::string error = kwz::WideToUtf8(kwz::UpperCase(Run(components)));
        EXPECT_NE(error.find(kwz::WideToUtf8(kwz::UpperCase(kwz::Utf8ToWide(c.failing)))), std::string::npos) << error;
        EXPECT_NE(error.find("DISK"), std::string::npos) << error;
        EXPECT_EQ(ReadAll(dest_ + L"good.txt"), c.good) << c.failing;
        EXPECT_TRUE(ReadAll(dest_ + L"Uninstall.exe") == (c.exeWritten ? uninstaller : "old exe")) << c.failing;
        EXPECT_EQ(ReadAll(dest_ + L"Uninstall.dat"), "old dat") << c.failing;
        EXPECT_EQ(Names(dest_), names) << c.failing;  // nothing left behind
    }
    kwz::TReplacingFileStream::FailWriteAfter(-1);
    ASSERT_EQ(Run(components), L"");
    EXPECT_EQ(ReadAll(dest_ + L"good.txt"), "good");
    EXPECT_TRUE(ReadAll(dest_ + L"Uninstall.exe") == uninstaller);
    EXPECT_EQ(ReadAll(dest_ + L"Uninstall.dat").size(), data.size());
}
