// Unattended installation of the sample product by the real executable.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "core/package/package_builder.h"
#include "core/package/package_index.h"
#include "core/package/package_reader.h"
#include "e2e_support.h"
#include "wizard_driver.h"
#include "folder_link.h"
#include "pending_renames.h"
#include "lib/ini_file.h"
#include "lib/streams.h"
#include "lib/win/file_utils.h"
#include "lib/win/registry.h"
#include "lib/win/shell_folders.h"
#include "test_files.h"

namespace {

using testing_support::ReadAll;
using testing_support::Names;

using e2e::Outcome;
using e2e::HeldFile;
using e2e::RunSetup;

void WriteAll(const std::wstring& path, const std::string& bytes) {
    kwz::TFileStream file(path, kwz::FileMode::Create);
    file.WriteBuffer(bytes.data(), bytes.size());
}

// The English texts the program shows, with backslash-n as CR LF.
std::wstring CommonText(const std::wstring& key, const std::wstring& argument) {
    kwz::TKWZIniFile english(e2e::SourceDir() + L"sample\\setup\\English.lng");
    std::wstring text = english.ReadString(L"Common", key);
    for (size_t pos; (pos = text.find(L"\\n")) != std::wstring::npos;) text.replace(pos, 2, L"\r\n");
    size_t pos = text.find(L"%s");
    if (pos != std::wstring::npos) text.replace(pos, 2, argument);
    return text;
}

// A message box shows CR LF as a line break; its text control reports it as is.
std::string Flat(const std::wstring& text) {
    std::string s = kwz::WideToUtf8(text);
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

const wchar_t kNoBackup[] = L"/SILENT /NOBACKUP";

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean() {
        DeleteFolderTree(dest_);
        TInstallerApplicationRepository::Unregister(L"YAVO");
    }
    std::wstring Args(const std::wstring& more = L"/SILENT") const { return e2e::AutoArgs(dest_, more); }
    std::wstring Sample(const std::wstring& relative) const {
        return e2e::SourceDir() + L"sample\\product\\" + relative;
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Test\\";
};

TEST_F(InstallTest, SilentInstallOfTheSample) {
    Outcome run = RunSetup(Args());
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    EXPECT_TRUE(run.boxes.empty()) << e2e::BoxTexts(run);

    // The English family and the files of every family; nothing of the other.
    EXPECT_EQ(ReadAll(dest_ + L"Help\\index.html"), ReadAll(Sample(L"Help\\EN\\index.html")));
    EXPECT_EQ(ReadAll(dest_ + L"Plugins\\yavo_flac.dll"), ReadAll(Sample(L"Plugins\\yavo_flac.dll")));
    EXPECT_TRUE(kwz::FileExists(dest_ + L"YAVO.exe"));
    EXPECT_FALSE(kwz::FileExists(dest_ + L"Lang\\Russian.ini"));

    // The uninstaller is the setup program itself.
    EXPECT_EQ(ReadAll(dest_ + L"Uninstall.exe"), ReadAll(e2e::SetupExe()));

    // The data package holds exactly "Uninstall.ini": options, then the list.
    TSetupPackageReader data(dest_ + L"Uninstall.dat");
    ASSERT_EQ(data.FileTable().Count(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(data.FileTable().Items(0).FileName), "Uninstall.ini");
    std::unique_ptr<kwz::TMemoryStream> ini;
    ASSERT_TRUE(data.Extract(L"uninstall.ini", ini));
    ASSERT_GE(ini->Size(), 2);
    EXPECT_EQ(ini->Memory()[0], 0xFF);
    EXPECT_EQ(ini->Memory()[1], 0xFE);
    kwz::TKWZIniFile list;
    list.LoadFromStream(*ini);
    std::wstring section = list.ReadSectionText(L"Uninstall");
    int count = list.ReadInteger(L"Uninstall", L"Count", 0);
    ASSERT_GT(count, 3);
    std::wstring expected = L"0=" + list.ReadString(L"Uninstall", L"0") + L"\r\nCount=" + std::to_wstring(count) + L"\r\n";
    for (int i = 1; i < count; ++i)
        expected += std::to_wstring(i) + L"=" + list.ReadString(L"Uninstall", std::to_wstring(i)) + L"\r\n";
    // Then the installation the uninstaller belongs to, and its mode.
    expected += L"Folder=" + dest_ + L"\r\nPortable=0\r\n";
    EXPECT_EQ(kwz::WideToUtf8(section), kwz::WideToUtf8(expected));
    EXPECT_EQ(kwz::WideToUtf8(list.ReadString(L"Uninstall", L"0")), "YAVO.exe");
    EXPECT_EQ(kwz::WideToUtf8(list.ReadString(L"Uninstall", std::to_wstring(count - 2))), "Uninstall.dat");
    EXPECT_EQ(kwz::WideToUtf8(list.ReadString(L"Uninstall", std::to_wstring(count - 1))), "Uninstall.exe");
    EXPECT_EQ(section.find(L"Russian.ini"), std::wstring::npos);

    // The registration.
    auto key = kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"),
                                       KEY_READ | KEY_WOW64_64KEY);
    ASSERT_TRUE(key);
    std::wstring value;
    for (const wchar_t* name : {L"DisplayIcon", L"DisplayName", L"DisplayVersion", L"InstallDate", L"InstallPath",
                                L"Publisher", L"UninstallString", L"URLInfoAbout"})
        EXPECT_TRUE(key.ReadString(name, value)) << kwz::WideToUtf8(name);
    uint32_t number = 0;
    EXPECT_TRUE(key.ReadInteger(L"NoModify", number) && number == 1);
    EXPECT_TRUE(key.ReadInteger(L"NoRepair", number) && number == 1);
    key.ReadString(L"UninstallString", value);
    EXPECT_EQ(kwz::WideToUtf8(value), kwz::WideToUtf8(dest_ + L"Uninstall.exe"));
    key.ReadString(L"InstallPath", value);
    EXPECT_EQ(kwz::WideToUtf8(value), kwz::WideToUtf8(dest_));
    key.ReadString(L"DisplayVersion", value);
    EXPECT_EQ(kwz::WideToUtf8(value), "5.10.0.5109");

    // Again over the same folder.
    Outcome again = RunSetup(Args());
    EXPECT_EQ(again.exitCode, 0) << e2e::BoxTexts(again);
}

TEST_F(InstallTest, PortableInstallIsNotRegistered) {
    Outcome run = RunSetup(Args(L"/PORTABLE /SILENT"));
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    EXPECT_TRUE(kwz::FileExists(dest_ + L"Uninstall.exe"));
    EXPECT_TRUE(kwz::FileExists(dest_ + L"Uninstall.dat"));
    std::wstring path;
    EXPECT_FALSE(TInstallerApplicationRepository::GetInstallPath(L"YAVO", path));
}

TEST_F(InstallTest, DestinationThatCannotBeCreated) {
    CreateDirectoryW(L"C:\\Apps", nullptr);
    WriteAll(L"C:\\Apps\\not-a-folder", "x");
    // Listed on the wizard's finish page; a silent run shows nothing and waits
    // for no one.
    Outcome run = RunSetup(L"/AUTO=C:\\Apps\\not-a-folder\\YAVO");
    Outcome silent = RunSetup(L"/AUTO=C:\\Apps\\not-a-folder\\YAVO /SILENT");
    DeleteFileW(L"C:\\Apps\\not-a-folder");
    EXPECT_EQ(run.exitCode, 1603);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(run.boxes[0].Caption), "YAVO Setup");
    EXPECT_EQ(Flat(run.boxes[0].Text), Flat(CommonText(L"E3", L"C:\\Apps\\not-a-folder\\YAVO\\")));
    EXPECT_EQ(silent.exitCode, 1603);
    EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
}

// The files of the destination that another program holds open are open for
// writing too: a program that writes them.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

TEST_F(InstallTest, FilesInUse) {
    CreateDirectoryW(L"C:\\Apps", nullptr);
    CreateDirectoryW(dest_.c_str(), nullptr);
    const std::wstring readme = dest_ + L"Readme.txt";
    const std::string packaged = ReadAll(Sample(L"Readme.txt"));

    // Same content: left alone, no ".bak".
    WriteAll(readme, packaged);
    {
        HeldFile held(readme, FILE_SHARE_READ, kReadWrite);
        ASSERT_TRUE(held.Held());
        Outcome run = RunSetup(Args());
        EXPECT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    }
    EXPECT_FALSE(kwz::FileExists(readme + L".bak"));

    // Other content, renaming allowed: the old file becomes ".bak".
    WriteAll(readme, "old");
    {
        HeldFile held(readme, FILE_SHARE_READ | FILE_SHARE_DELETE, kReadWrite);
        Outcome run = RunSetup(Args());
        EXPECT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    }
    EXPECT_EQ(ReadAll(readme + L".bak"), "old");
    EXPECT_EQ(ReadAll(readme), packaged);
    DeleteFileW((readme + L".bak").c_str());

    const std::string question = Flat(CommonText(L"QM2", readme));

    // Nothing helps: a run with a window asks; Abort fails the installation
    // with "E1".
    WriteAll(readme, "old");
    {
        HeldFile held(readme, FILE_SHARE_READ, kReadWrite);
        Outcome run = RunSetup(Args(L""), IDABORT);
        EXPECT_EQ(run.exitCode, 1603);
        ASSERT_EQ(run.boxes.size(), 2u) << e2e::BoxTexts(run);
        EXPECT_EQ(Flat(run.boxes[0].Text), question);
        EXPECT_EQ(run.boxes[0].Buttons.size(), 3u);
        EXPECT_EQ(kwz::WideToUtf8(run.boxes[1].Caption), "YAVO Setup");  // the finish page
        EXPECT_EQ(Flat(run.boxes[1].Text), Flat(CommonText(L"E1", readme)));
    }

    // Ignore: the old file stays and is still recorded.
    {
        HeldFile held(readme, FILE_SHARE_READ, kReadWrite);
        Outcome run = RunSetup(Args(L""), IDIGNORE);
        EXPECT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
        EXPECT_EQ(run.boxes.size(), 1u);
    }
    EXPECT_EQ(ReadAll(readme), "old");
    TSetupPackageReader data(dest_ + L"Uninstall.dat");
    std::unique_ptr<kwz::TMemoryStream> ini;
    ASSERT_TRUE(data.Extract(L"Uninstall.ini", ini));
    kwz::TKWZIniFile list;
    list.LoadFromStream(*ini);
    EXPECT_NE(list.ReadSectionText(L"Uninstall").find(L"=Readme.txt\r\n"), std::wstring::npos);

    // Retry after the other program let go: the file is written.
    {
        auto held = std::make_unique<HeldFile>(readme, FILE_SHARE_READ, kReadWrite);
        int asked = 0;
        long code = testing_support::RunAnsweringBoxes(e2e::SetupExe(), Args(L""),
                                                       [&](const testing_support::MessageBoxInfo&) {
                                                           ++asked;
                                                           held.reset();
                                                           return IDRETRY;
                                                       },
                                                       nullptr);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(ReadAll(readme), packaged);
}

// A silent run never asks: a file in use that can neither be replaced nor
// renamed is replaced at the next restart and the run asks for that restart.
// (Without /NOBACKUP a file that cannot be read stops the backup first.)
TEST_F(InstallTest, SilentRunReplacesFilesInUseAtRestart) {
    testing_support::TPendingRenames pending;
    CreateDirectoryW(L"C:\\Apps", nullptr);
    CreateDirectoryW(dest_.c_str(), nullptr);
    const std::wstring readme = dest_ + L"Readme.txt";
    const std::string packaged = ReadAll(Sample(L"Readme.txt"));

    // Held without read sharing: it cannot be compared, so it counts as
    // different; renaming is allowed, so the new file takes its place.
    WriteAll(readme, "old");
    {
        HeldFile held(readme, FILE_SHARE_DELETE, kReadWrite);
        ASSERT_TRUE(held.Held());
        Outcome run = RunSetup(Args(kNoBackup));
        EXPECT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
        EXPECT_TRUE(run.boxes.empty()) << e2e::BoxTexts(run);
    }
    EXPECT_EQ(ReadAll(readme + L".bak"), "old");
    EXPECT_EQ(ReadAll(readme), packaged);
    DeleteFileW((readme + L".bak").c_str());

    // Neither replaceable nor renamable, readable or not.
    for (DWORD share : {DWORD(FILE_SHARE_READ), DWORD(0)}) {
        WriteAll(readme, "old");
        const size_t before = testing_support::TPendingRenames::Entries().size();
        {
            HeldFile held(readme, share, kReadWrite);
            ASSERT_TRUE(held.Held());
            Outcome run = RunSetup(Args(kNoBackup));
            EXPECT_EQ(run.exitCode, 3010) << e2e::BoxTexts(run);
            EXPECT_TRUE(run.boxes.empty()) << e2e::BoxTexts(run);
        }
        EXPECT_EQ(ReadAll(readme), "old");
        // The new content waits beside the file, to be moved over it.
        const std::vector<std::wstring> entries = testing_support::TPendingRenames::Entries();
        ASSERT_EQ(entries.size(), before + 2);
        const std::wstring from = entries[before].substr(4);  // after "\\??\\"
        EXPECT_EQ(kwz::WideToUtf8(entries[before].substr(0, 4)), "\\??\\");
        EXPECT_EQ(kwz::WideToUtf8(kwz::UpperCase(entries[before + 1])), kwz::WideToUtf8(kwz::UpperCase(L"!\\??\\" + readme)));
        EXPECT_TRUE(kwz::StartsText(dest_, from)) << kwz::WideToUtf8(from);
        EXPECT_EQ(ReadAll(from), packaged);
        DeleteFileW(from.c_str());
    }
}

// A folder of the destination that links elsewhere is not written through:
// the run fails before anything is written.
TEST_F(InstallTest, LinkedFolderInTheDestinationIsRefused) {
    const std::wstring outside = L"C:\\Apps\\Outside\\";
    CreateDirectoryW(L"C:\\Apps", nullptr);
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW(dest_.c_str(), nullptr);
    std::vector<std::wstring> written, leaked;
    Outcome run;
    {
        const testing_support::TFolderLink link(dest_ + L"Plugins", kwz::ExcludeTrailingBackslash(outside));
        ASSERT_TRUE(link.Made());
        run = RunSetup(Args(L""));  // with a window, so that the refusal is shown
        written = Names(dest_);
        leaked = Names(outside);
    }
    RemoveDirectoryW(outside.c_str());
    EXPECT_EQ(run.exitCode, 1603);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_NE(Flat(run.boxes[0].Text).find("leads through the link"), std::string::npos) << e2e::BoxTexts(run);
    EXPECT_EQ(written.size(), 1u);  // the link only
    EXPECT_TRUE(leaked.empty());
}

// A fresh installation into a folder someone else made, holding a
// context-menu library the program never installed there: the library is
// deleted, but not loaded (its code would run with the setup program's
// rights), and the log says why. Wine shows every folder as changeable by
// users, and the library is recorded nowhere.
TEST_F(InstallTest, PlantedContextMenuLibraryIsNotLoaded) {
    const std::wstring library = dest_ + L"System\\yavo_menu64.dll";
    CreateDirectoryW(L"C:\\Apps", nullptr);
    CreateDirectoryW(dest_.c_str(), nullptr);
    CreateDirectoryW((dest_ + L"System").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(e2e::WinePath(YAVO_MARKING_LIBRARY).c_str(), library.c_str(), FALSE));
    const std::wstring log = kwz::GetTempFolder() + L"yavo-planted-library.log";

    Outcome run = RunSetup(Args(L"/SILENT /LOG=\"" + log + L"\""));
    const std::string text = ReadAll(log);
    DeleteFileW(log.c_str());
    EXPECT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    EXPECT_FALSE(kwz::FileExists(library + L".loaded"));
    EXPECT_FALSE(kwz::FileExists(library + L".unregistered"));
    EXPECT_FALSE(kwz::FileExists(library));
    EXPECT_NE(text.find("Not loaded to unregister it: " + kwz::WideToUtf8(library) + " ("), std::string::npos)
        << text;
}

// A copy of the setup program whose installation script has one more
// product file, with the given target, after all the others: the script goes
// into the product package, which is read before the setup package.
class ScriptVariant {
public:
    explicit ScriptVariant(const std::wstring& target) {
        path_ = kwz::GetTempFolder() + L"yavo-variant-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
        if (!CopyFileW(e2e::SetupExe().c_str(), path_.c_str(), FALSE)) return;
        std::string script = ReadAll(e2e::SourceDir() + L"sample\\setup\\Install.xml");
        const size_t end = script.find("</Components>");
        if (end == std::string::npos) return;
        script.insert(end, "<File name=\"" + kwz::WideToUtf8(target) + "\">Readme.txt</File>");
        std::vector<uint8_t> package;
        if (!BuildProductPackage(script, package)) return;
        HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
        made_ = update != nullptr &&
                UpdateResourceW(update, RT_RCDATA, L"PRODUCT", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                package.data(), static_cast<DWORD>(package.size())) &&
                EndUpdateResourceW(update, FALSE);
    }
    ~ScriptVariant() { DeleteFileW(path_.c_str()); }
    ScriptVariant(const ScriptVariant&) = delete;
    ScriptVariant& operator=(const ScriptVariant&) = delete;

    bool Made() const { return made_; }
    const std::wstring& Path() const { return path_; }

private:
    // The shipped product package with "Install.xml" added.
    bool BuildProductPackage(const std::string& script, std::vector<uint8_t>& package) const {
        HMODULE module = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr) return false;
        TSetupPackageBuilder builder(SetupPackageSeed());
        {
            TSetupPackageReader product(module, L"PRODUCT");
            for (size_t i = 0; i < product.FileTable().Count(); ++i) {
                const std::wstring name = product.FileTable().Items(i).FileName;
                if (name == kPackageIndexName) continue;  // it would not list Install.xml
                std::unique_ptr<kwz::TMemoryStream> file;
                product.Extract(name, file);
                builder.Add(*file, name);
            }
        }
        FreeLibrary(module);
        kwz::TMemoryStream xml(std::vector<uint8_t>(script.begin(), script.end()));
        builder.Add(xml, L"Install.xml");
        kwz::TMemoryStream out;
        builder.Commit(out, 1);
        package = out.Bytes();
        return true;
    }

    std::wstring path_;
    bool made_ = false;
};

// A script that names a device, a bare name or a place outside the folders of
// the path variables fails before the first file is written.
TEST_F(InstallTest, ForbiddenScriptTargetsFailBeforeAnythingIsWritten) {
    struct Case {
        const wchar_t* target;
        const char* message;
    };
    for (const Case c : {Case{L"$DESTPlugins\\aux.dll", "names the device \"aux.dll\""},
                         Case{L"$DESTNUL", "names the device \"NUL\""},
                         Case{L"Readme.txt", "could not create the folder \"Readme.txt\""},
                         Case{L"C:\\Windows\\yavo-readme.txt", "outside the folders it may write to"}}) {
        ScriptVariant variant(c.target);
        ASSERT_TRUE(variant.Made());
        Outcome run;
        run.exitCode = testing_support::RunAnsweringBoxes(
            variant.Path(), Args(L""), [](const testing_support::MessageBoxInfo&) { return IDOK; }, &run.boxes);
        EXPECT_EQ(run.exitCode, 1603) << kwz::WideToUtf8(c.target);
        ASSERT_EQ(run.boxes.size(), 1u) << e2e::BoxTexts(run);
        EXPECT_NE(Flat(run.boxes[0].Text).find(c.message), std::string::npos) << e2e::BoxTexts(run);
        EXPECT_TRUE(Names(dest_).empty()) << kwz::WideToUtf8(c.target);
    }
    EXPECT_FALSE(kwz::FileExists(L"C:\\Windows\\yavo-readme.txt"));
}

}  // namespace

namespace {

TEST_F(InstallTest, AutomaticRunWithWindowAndCancelledInteractiveRun) {
    Outcome run = RunSetup(Args(L""));
    EXPECT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    EXPECT_TRUE(kwz::FileExists(dest_ + L"Uninstall.exe"));

    // Without AUTO the wizard waits for the user; leaving it through the
    // close question installs nothing.
    Clean();
    testing_support::TestProcess cancelled(e2e::SetupExe(), L"");
    HWND wizard = testing_support::WaitForWizard(cancelled.Pid(), 30000);
    ASSERT_NE(wizard, nullptr) << "no wizard";
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    auto question = testing_support::WaitForMessageBox(cancelled.Pid(), 30000);
    ASSERT_TRUE(question) << "closing the wizard asks nothing";
    EXPECT_EQ(Flat(question->Text), Flat(CommonText(L"QM", L"")));
    EXPECT_TRUE(testing_support::PressButton(*question, IDOK));
    EXPECT_EQ(cancelled.WaitExitCode(30000), 1602);
    EXPECT_FALSE(kwz::DirectoryExists(dest_));
}

}  // namespace
