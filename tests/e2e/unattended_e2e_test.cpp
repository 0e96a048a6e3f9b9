// Runs that nobody watches: a silent run shows no window whatever fails, a
// second run waits for no one, and the uninstaller refuses a data package
// that claims more than such a package may hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "core/file_deletion.h"
#include "core/package/package_builder.h"
#include "core/package/setup_package.h"
#include "e2e_support.h"
#include "wizard_driver.h"
#include "lib/streams.h"
#include "lib/win/file_utils.h"

using testing_support::PressButton;
using testing_support::TestProcess;
using testing_support::WaitForMessageBox;

namespace {

// An uninstaller copy (the setup program named "Uninstall.exe") in a folder of
// its own, with the data package a test gives it.
class UninstallerCopy {
public:
    UninstallerCopy() {
        DeleteFolderTree(folder_);
        CreateDirectoryW(L"C:\\Apps", nullptr);
        CreateDirectoryW(folder_.c_str(), nullptr);
        EXPECT_TRUE(CopyFileW(e2e::SetupExe().c_str(), Exe().c_str(), FALSE));
    }
    ~UninstallerCopy() { DeleteFolderTree(folder_); }

    std::wstring Exe() const { return folder_ + L"Uninstall.exe"; }
    std::wstring Data() const { return folder_ + L"Uninstall.dat"; }

    void WriteData(const std::string& bytes) const {
        kwz::TFileStream file(Data(), kwz::FileMode::Create);
        file.WriteBuffer(bytes.data(), bytes.size());
    }
    // A well-formed data package whose "Uninstall.ini" has size bytes.
    static std::string DataOfSize(size_t size) {
        TSetupPackageBuilder builder(SetupPackageSeed());
        kwz::TMemoryStream ini(std::vector<uint8_t>(size, ' '));
        builder.Add(ini, L"Uninstall.ini");
        kwz::TMemoryStream package;
        builder.Commit(package, 9);
        const auto& bytes = package.Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
    void WriteDataOfSize(size_t size) const { WriteData(DataOfSize(size)); }
    // A data package whose list, as the installation writes it, is empty.
    void WriteEmptyList() const {
        TSetupPackageBuilder builder(SetupPackageSeed());
        kwz::TMemoryStream ini;
        const std::wstring text = L"[Uninstall]\r\nCount=0\r\n";
        const uint8_t mark[] = {0xFF, 0xFE};
        ini.WriteBuffer(mark, 2);
        for (wchar_t c : text) {
            const uint8_t unit[] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
            ini.WriteBuffer(unit, 2);
        }
        ini.SetPosition(0);
        builder.Add(ini, L"Uninstall.ini");
        builder.Commit(Data(), 4);
    }

    e2e::Outcome Run(const std::wstring& args) const {
        e2e::Outcome outcome;
        outcome.exitCode = testing_support::RunAnsweringBoxes(
            Exe(), args, [](const testing_support::MessageBoxInfo&) { return IDOK; }, &outcome.boxes);
        return outcome;
    }

private:
    std::wstring folder_ = L"C:\\Apps\\Uninstaller Test\\";
};

// Every way the uninstaller's data package can fail to open: shown in the
// "Setup" box with /AUTO, and with /AUTO /SILENT no box at all, exit 1603.
TEST(UnattendedRuns, DataPackagesThatDoNotOpen) {
    UninstallerCopy copy;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string message;  // empty: any text
    };
    const Case cases[] = {
        {"missing", [&] { DeleteFileW(copy.Data().c_str()); }, ""},
        {"damaged",
         [&] {
             std::string bytes = UninstallerCopy::DataOfSize(100);
             bytes[18] = static_cast<char>(bytes[18] ^ 0x55);
             copy.WriteData(bytes);
         },
         "Package was corrupted"},
        // 65 MiB of content in a few kilobytes: more than a data package may
        // hold, refused before it is decoded.
        {"oversized", [&] { copy.WriteDataOfSize((size_t(65) << 20)); },
         "Package was refused: it claims " + std::to_string((65u << 20) + 4 + 2 + 26 + 16 + 4) +
             " bytes of content, more than the 67108864 bytes that a package of its kind may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        e2e::Outcome shown = copy.Run(L"/AUTO");
        EXPECT_EQ(shown.exitCode, 1603);
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(kwz::WideToUtf8(shown.boxes[0].Caption), "Setup");
        if (!c.message.empty()) EXPECT_EQ(kwz::WideToUtf8(shown.boxes[0].Text), c.message);

        e2e::Outcome silent = copy.Run(L"/AUTO /SILENT");
        EXPECT_EQ(silent.exitCode, 1603);
        EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
    }
}

// While one run works (here: its wizard waits for the person), a second one
// says so and ends with 1603; a silent second one shows nothing.
TEST(UnattendedRuns, SecondRunWhileOneWorks) {
    TestProcess first(e2e::SetupExe(), L"");
    HWND wizard = testing_support::WaitForWizard(first.Pid(), 30000);
    ASSERT_NE(wizard, nullptr) << "the first run shows no wizard";

    e2e::Outcome second = e2e::RunSetup(L"/AUTO=C:\\Apps\\Second");
    EXPECT_EQ(second.exitCode, 1603);
    ASSERT_EQ(second.boxes.size(), 1u) << e2e::BoxTexts(second);
    EXPECT_EQ(kwz::WideToUtf8(second.boxes[0].Caption), "Setup");
    EXPECT_EQ(kwz::WideToUtf8(second.boxes[0].Text),
              "Setup of YAVO is already running. Wait until it has finished, then start it again.");

    e2e::Outcome silent = e2e::RunSetup(L"/AUTO=C:\\Apps\\Second /SILENT");
    EXPECT_EQ(silent.exitCode, 1603);
    EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
    EXPECT_FALSE(kwz::DirectoryExists(L"C:\\Apps\\Second"));

    // The uninstaller of the same product waits for no one either.
    UninstallerCopy copy;
    copy.WriteEmptyList();
    e2e::Outcome uninstall = copy.Run(L"/AUTO /SILENT /PATH=\"C:\\Apps\\Uninstaller Test\"");
    EXPECT_EQ(uninstall.exitCode, 1603);
    EXPECT_TRUE(uninstall.boxes.empty()) << e2e::BoxTexts(uninstall);

    // Leaving the wizard before the run asks first.
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    auto question = WaitForMessageBox(first.Pid(), 30000);
    ASSERT_TRUE(question) << "closing the wizard asks nothing";
    EXPECT_EQ(kwz::WideToUtf8(question->Text), "Setup is not complete. Do you really want to exit?");
    EXPECT_TRUE(PressButton(*question, IDOK));
    EXPECT_EQ(first.WaitExitCode(30000), 1602);

    // Once the first has ended, the next run proceeds.
    e2e::Outcome after = e2e::RunSetup(L"/AUTO=C:\\Apps\\Second /PORTABLE /SILENT");
    EXPECT_EQ(after.exitCode, 0) << e2e::BoxTexts(after);
    DeleteFolderTree(L"C:\\Apps\\Second\\");
}

}  // namespace
