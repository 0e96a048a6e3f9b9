// The installer's resources built from packages made in memory: file lookup,
// language choice and texts, path expansion, licences, images and lists.
#include "core/installer_resources.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "../native/package_fixture.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/package/language_list.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/image.h"
#include "lib/win/os_error.h"
#include "lib/xml_document.h"

using test_packages::TEntries;
using test_packages::Utf8File;

namespace {

// A product whose answers are fixed: not updatable, not portable, no installed version, no actions
// and no pages. The resources under test therefore depend only on the packages they are built
// from.
class ScriptProduct : public TInstallerProductInfo {
public:
    bool CanUpdate() override { return false; }
    bool IsPortable() override { return false; }
    int32_t GetInstalledVersion() override { return 0; }
    void Reload() override {}
    void PopulateActions(const TClassCallback<TInstallerAction>&) override {}
    void PopulatePages(const TClassCallback<TInstallerCustomPage>&) override {}
};

// Builds an Install.xml whose setup part lists an English and a Russian RTF licence by language
// family. The settings go inside product/Settings, and rest follows them, for example an Actions
// element.
std::string Script(const std::string& settings, const std::string& rest = "") {
    return "<?xml version=\"1.0\"?><setup><setup><license>"
           "<File name=\"License_EN.rtf\" lang-family=\"EN\"/><File name=\"License_RU.rtf\" lang-family=\"RU\"/>"
           "</license></setup><product><Settings>" +
           settings + "</Settings>" + rest + "</product></setup>";
}

// HomePage itself holds "$NAME". Together these make "$NAME $VERSION" read "YAVO 5.10,
// 2024-05-17": the version text carries the build date.
const std::string kSettings =
    "<S name=\"ProductName\" value=\"YAVO\"/><S name=\"ProductVersion\" value=\"5.10\"/>"
    "<S name=\"BuildDate\" value=\"2024-05-17\"/><S name=\"HomePage\" value=\"https://$NAME.example/\"/>";

// Keys cover a plain text, escaped "\n" line breaks, each folder variable, and variables in lower
// case, which lookups leave as they are.
const std::wstring kEnglish = testing_support::EnglishTexts(
    L"[Common]\r\nA1=Backing up\r\nA2=Only in English\r\nMulti=one\\ntwo\\n\r\nName=$NAME $VERSION\r\n"
    L"Dest=[$DEST]\r\nLink=$LINK\r\nPrograms=$PROGRAMS\r\nLower=$dest $name\r\nPlain=plain text\r\n");

// Its [File] section gives name, language id 1049 and family RU. It has A1 but not A2, plus a
// section English lacks, to show both overriding and fall-back.
const std::wstring kRussian =
    L"[File]\r\nName=\u0420\u0443\u0441\u0441\u043A\u0438\u0439\r\nLangId=1049\r\nFamily=RU\r\n\r\n"
    L"[Common]\r\nA1=\u0420\u0435\u0437\u0435\u0440\u0432\r\n\r\n[OnlyRussian]\r\nKey=value\r\n";

// German has family DE, for which the script lists no licence. addons.ini begins with a UTF-8 byte
// order mark that the string list must skip.
TEntries SetupFiles(const std::string& script = Script(kSettings)) {
    return {
        {L"Install.xml", script},
        {L"English.lng", Utf8File(kEnglish)},
        {L"Russian.lng", Utf8File(kRussian)},
        {L"German.lng", Utf8File(L"[File]\r\nName=Deutsch\r\nLangId=1031\r\nFamily=DE\r\n[Common]\r\nA1=Sichern\r\n")},
        {L"License_EN.rtf", "english licence"},
        {L"License_RU.rtf", "russian licence"},
        {L"Shared.txt", "from the setup package"},
        {L"addons.ini", "\xEF\xBB\xBFI0=addons.png\r\nCL=/S %s\r\n"},
    };
}

class ResourcesTest : public ::testing::Test {
protected:
    // An installer whose resources come from the given packages.
    TInstallerResources& Make(TEntries setup, TEntries product = {}, const std::wstring& args = L"/AUTO=C:\\Apps\\YAVO",
                              const wchar_t* language = L"Russian.lng") {
        // The Program Files folder given here contains "$NAME", which lets
        // VariablesAreReadAnewAtEveryLookup show that text inserted by a variable is not scanned
        // again.
        builder_.Packages(std::move(setup), std::move(product),
                          TInstallerResources::MakeFolders(L"D:\\Desktop", L"P:\\Programs\\$NAME", L"S:\\Menu"));
        const std::wstring chosen = language;
        // The chooser copies the file name, so it outlives the language pointer. It answers with
        // that name whatever languages it is offered.
        chooser_ = [chosen](TInstallerResources&) { return chosen; };
        // The default arguments set the destination. Empty arguments with an Uninstall.ini in the
        // product package give uninstall mode instead. Texts are not loaded yet: each test calls
        // InitializeLanguages itself.
        return builder_.Start(args, L"").Resources();  // the test loads the texts
    }

    // Turns a kwz::Exception into its message, or "(no error)" when none is thrown, so a test can
    // compare error text in one EXPECT_EQ. Other exception types propagate.
    static std::wstring ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const kwz::Exception& e) {
            return e.Message();
        }
        return L"(no error)";
    }

    // Copies the whole content, whatever the stream's position.
    static std::string Bytes(kwz::TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, ScriptProduct>(L"ScriptProduct")};
    TInstallerResources::TLanguageChooser chooser_;  // the language dialog's part
};

}  // namespace

TEST_F(ResourcesTest, TextsOfTheChosenLanguageOverEnglish) {
    TInstallerResources& r = Make(SetupFiles());
    r.InitializeLanguages(chooser_);
    EXPECT_EQ(r.LanguageName(), L"Russian");
    EXPECT_EQ(r.LanguageFamily(), L"RU");
    EXPECT_EQ(r.GetText(L"Common", L"A1"), L"\u0420\u0435\u0437\u0435\u0440\u0432");  // both have it: Russian
    // Section and key are matched regardless of case.
    EXPECT_EQ(r.GetText(L"common", L"a2"), L"Only in English");                        // English fall-back
    EXPECT_EQ(r.GetText(L"OnlyRussian", L"Key"), L"value");                            // section copied whole
    EXPECT_EQ(r.GetText(L"Common", L"Missing"), L"");
    EXPECT_EQ(r.GetText(L"Nowhere", L"A1"), L"");
    // The escaped "\n" in the file becomes a CR LF pair.
    EXPECT_EQ(r.GetText(L"Common", L"Multi"), L"one\r\ntwo\r\n");
    EXPECT_EQ(r.GetText(L"Common", L"Name"), L"YAVO 5.10, 2024-05-17");
    // Only upper-case variable names are expanded.
    EXPECT_EQ(r.GetText(L"Common", L"Lower"), L"$dest $name");
}

TEST_F(ResourcesTest, EnglishWhenNothingElseIsChosenAndFamilyDefaultsToEN) {
    TInstallerResources& r = Make(SetupFiles(), {}, L"/AUTO=C:\\Apps\\YAVO", L"English.lng");
    r.InitializeLanguages(chooser_);
    EXPECT_EQ(r.LanguageName(), L"English");
    EXPECT_EQ(r.LanguageFamily(), L"EN");
    EXPECT_EQ(r.GetText(L"Common", L"A1"), L"Backing up");
}

TEST_F(ResourcesTest, VariablesAreReadAnewAtEveryLookup) {
    TInstallerResources& r = Make(SetupFiles());
    r.InitializeLanguages(chooser_);
    // The destination "C:\Apps\YAVO" gains a trailing backslash when inserted.
    EXPECT_EQ(r.GetText(L"Common", L"Dest"), L"[C:\\Apps\\YAVO\\]");
    // The text was loaded before this change, yet the next lookup shows the new destination.
    builder_.Installer().SetDestPath(L"E:\\Other");
    EXPECT_EQ(r.GetText(L"Common", L"Dest"), L"[E:\\Other\\]");
    // "$LINK" inserts "https://$NAME.example/", and the later "$NAME" step
    // replaces that; "$PROGRAMS" inserts "P:\Programs\$NAME\", which no later
    // step scans.
    EXPECT_EQ(r.GetText(L"Common", L"Link"), L"https://YAVO.example/");
    EXPECT_EQ(r.GetText(L"Common", L"Programs"), L"P:\\Programs\\$NAME\\");
}

TEST_F(ResourcesTest, DestIsEmptyBeforeTheDestinationIsSet) {
    // An uninstaller's data package leaves DestPath empty until "PATH" is applied.
    TInstallerResources& r = Make(SetupFiles(), {{L"Uninstall.ini", "[Common]\r\n"}}, L"");
    // Empty arguments plus an Uninstall.ini in the product package put the installer in uninstall
    // mode.
    ASSERT_EQ(builder_.Installer().Mode(), TInstallerMode::Uninstall);
    r.InitializeLanguages(chooser_);
    EXPECT_EQ(r.GetText(L"Common", L"Dest"), L"[]");
    // With DestPath empty, "$DESTx.txt" becomes the relative "x.txt".
    EXPECT_EQ(r.ExpandPath(L"$DESTx.txt"), L"x.txt");
}

TEST_F(ResourcesTest, WithoutProductNameEveryLookupFails) {
    TInstallerResources& r =
        Make(SetupFiles(Script("<S name=\"HomePage\" value=\"x\"/>")), {{L"Uninstall.ini", ""}}, L"");
    r.InitializeLanguages(chooser_);
    // Loading succeeded, so the missing product name is only detected at lookup. Even a plain
    // text, a missing key and an empty path raise the damaged-program error.
    for (const auto& lookup : std::vector<std::function<void()>>{
             [&] { r.GetText(L"Common", L"Plain"); }, [&] { r.GetText(L"Common", L"Missing"); },
             [&] { r.ExpandPath(L"C:\\plain"); }, [&] { r.ExpandPath(L""); }}) {
        try {
            lookup();
            // ADD_FAILURE rather than FAIL, so the remaining lookups are still tried.
            ADD_FAILURE() << "no error";
        } catch (const EInstallerGeneralError& e) {
            EXPECT_EQ(kwz::WideToUtf8(e.Message()),
                      "This setup program is damaged: its installation script names no product (the setting "
                      "\"ProductName\" is empty). Obtain a complete copy of the setup program.");
        }
    }
}

TEST_F(ResourcesTest, ExpandPathCleansTheExpandedPath) {
    TInstallerResources& r = Make(SetupFiles());
    const struct {
        const wchar_t* path;
        // In the cases: trailing dots and spaces of a segment are dropped, doubled backslashes
        // collapse (a UNC prefix keeps its two), a double quote becomes an apostrophe, and "?" and
        // "*" are removed.
        const wchar_t* expected;
    } cases[] = {
        {L"$DESTYAVO.exe", L"C:\\Apps\\YAVO\\YAVO.exe"},
        {L"$DEST\\Plugins. . \\\\a.dll", L"C:\\Apps\\YAVO\\Plugins\\a.dll"},
        {L"$DESKTOP$NAME.lnk", L"D:\\Desktop\\YAVO.lnk"},
        // A folder followed by a name that begins with "n" is not a line break.
        {L"$DESTPlugins\\normalize.dll", L"C:\\Apps\\YAVO\\Plugins\\normalize.dll"},
        {L"$STARTMENU$NAME\\Read Me.lnk", L"S:\\Menu\\YAVO\\Read Me.lnk"},
        {L"\\\\server\\share\\\\dir. \\", L"\\\\server\\share\\dir\\"},
        {L"$dest\\x", L"$dest\\x"},
        {L"C:\\a\"b\\c?*", L"C:\\a'b\\c"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.ExpandPath(c.path), c.expected) << kwz::WideToUtf8(c.path);
}

TEST_F(ResourcesTest, FilesComeFromTheProductPackageFirst) {
    TInstallerResources& r = Make(SetupFiles(), {{L"Shared.txt", "from the product package"}, {L"Only.txt", "p"}});
    // Names are matched regardless of case, and the product package wins over the setup package.
    EXPECT_EQ(Bytes(*r.GetFile(L"shared.TXT")), "from the product package");
    EXPECT_EQ(Bytes(*r.GetFile(L"License_EN.rtf")), "english licence");
    // A returned stream starts at position 0.
    EXPECT_EQ(r.GetFile(L"Only.txt")->Position(), 0);
    EXPECT_TRUE(r.ProductPackageContains(L"ONLY.txt"));
    // The whole name must match; a prefix does not count.
    EXPECT_FALSE(r.ProductPackageContains(L"Shared.tx"));

    try {
        r.GetFile(L"Missing File.dat");
        FAIL() << "no error";
    } catch (const EInstallerInstallError& e) {
        EXPECT_EQ(e.Message(), L"Cannot locate \"Missing File.dat\" file in setup archive");
    }
}

TEST_F(ResourcesTest, MissingOrBrokenScriptAndMissingEnglish) {
    TEntries noScript = SetupFiles();
    // The first entry is Install.xml, so the script is gone and building the resources fails.
    noScript.erase(noScript.begin());
    EXPECT_EQ(ErrorOf([&] { Make(noScript); }), L"Cannot locate \"Install.xml\" file in setup archive");

    TEntries broken = SetupFiles("<setup><product>\n<Settings></setup>");
    const std::wstring message = ErrorOf([&] { Make(broken); });
    EXPECT_EQ(message.rfind(L"Invalid XML in \"Install.xml\" at line 2, column ", 0), 0u) << kwz::WideToUtf8(message);

    TEntries noEnglish = SetupFiles();
    // begin() + 1 is English.lng. The resources still build; only InitializeLanguages fails.
    noEnglish.erase(noEnglish.begin() + 1);
    TInstallerResources& r = Make(noEnglish);
    EXPECT_EQ(ErrorOf([&] { r.InitializeLanguages(chooser_); }), L"Cannot locate \"English.lng\" file in setup archive");
}

TEST_F(ResourcesTest, ScriptAndSettingsFromTheProductPackageFirst) {
    TInstallerResources& r = Make(SetupFiles(), {{L"Install.xml", Script("<S name=\"ProductName\" value=\"Other\"/>",
                                                                          "<Actions><File name=\"$DESTa.exe\"/>"
                                                                          "<File name=\"$DESTb.txt\">CB2</File>"
                                                                          "</Actions>")}});
    // The product package's script wins, and setting names match regardless of case.
    EXPECT_EQ(r.GetSetting(L"productname"), L"Other");
    // Action names are listed as written, with "$DEST" unexpanded.
    EXPECT_EQ(r.ActionNames(), (std::vector<std::wstring>{L"$DESTa.exe", L"$DESTb.txt"}));
}

// The data package beside an uninstaller serves its list and nothing else:
// a script, texts or files it carries are not read (the script would decide
// which registration is removed). One without a list the installation could
// have written is refused as damaged.
TEST_F(ResourcesTest, DataPackageServesOnlyItsList) {
    // UTF-16 with its mark, as the installation writes it.
    std::string list = "\xFF\xFE";
    // Writes each character low byte first, then high byte; "C" (0x43) gives "\x43\x00". This
    // matches the UTF-16 little-endian mark "\xFF\xFE" written above.
    for (wchar_t c : std::wstring(L"[Uninstall]\r\nCount=0\r\n")) {
        list += static_cast<char>(c & 0xFF);
        list += static_cast<char>(c >> 8);
    }
    // Builds the resources directly, with kind UninstallData and the system folders, rather than
    // through the builder.
    const auto uninstaller = [](const TEntries& data) {
        return std::make_unique<TInstallerResources>(test_packages::MakePackage(SetupFiles()), test_packages::MakePackage(data),
                                                     TInstallerResources::SystemFolders(),
                                                     TInstallerResources::TProductPackageKind::UninstallData);
    };
    const auto resources = uninstaller({{L"Install.xml", Script("<S name=\"ProductName\" value=\"Victim\"/>")},
                                        {L"English.lng", Utf8File(L"[Common]\r\nA1=forged\r\n")},
                                        {L"Shared.txt", "from the data package"},
                                        {L"Uninstall.ini", list}});
    // The product name comes from the setup package's script, not from the data package's "Victim"
    // script.
    EXPECT_EQ(resources->GetSetting(L"ProductName"), L"YAVO");
    EXPECT_EQ(Bytes(*resources->GetFile(L"Shared.txt")), "from the setup package");
    // English.lng comes from the setup package, not the forged one.
    EXPECT_EQ(Bytes(*resources->GetFile(L"English.lng")), Utf8File(kEnglish));
    EXPECT_EQ(Bytes(*resources->GetFile(L"Uninstall.ini")), list);
    EXPECT_TRUE(resources->ProductPackageContains(L"Uninstall.ini"));

    // Refused cases: no list at all; a list in 8-bit text without the mark; and the UTF-16 list
    // missing its last byte, which leaves an odd length.
    for (const TEntries& data : {TEntries{}, TEntries{{L"Uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}},
                                 TEntries{{L"Uninstall.ini", list.substr(0, list.size() - 1)}}}) {
        EXPECT_EQ(kwz::WideToUtf8(ErrorOf([&] { uninstaller(data); })), "Package was corrupted");
    }
}

// A text of millions of characters is shown cut, also where its variables
// would make it longer still.
TEST_F(ResourcesTest, LongTextsAreCut) {
    std::wstring dests;
    // 100000 × "$DEST" is 500000 characters before expansion. Each would become the 13 characters
    // of "C:\Apps\YAVO\", giving 1.3 million.
    for (int i = 0; i < 100000; ++i) dests += L"$DEST";
    const std::wstring english = L"[Common]\r\nLong=" + std::wstring(2000000, L'x') + L"\r\nDests=" + dests +
                                 L"\r\nShort=" + std::wstring(8192, L'y') + L"\r\n";
    TInstallerResources& r = Make(SetupFiles(), {{L"English.lng", Utf8File(english)}}, L"/AUTO=C:\\Apps\\YAVO",
                                  L"English.lng");
    r.InitializeLanguages(chooser_);
    const std::wstring cut = r.GetText(L"Common", L"Long");
    // The cut keeps 8192 characters and appends "...".
    EXPECT_EQ(cut, std::wstring(8192, L'x') + L"...");
    const std::wstring expanded = r.GetText(L"Common", L"Dests");
    // 8192 kept characters plus three dots give 8195; the variables are expanded before the cut.
    EXPECT_EQ(expanded.size(), 8195u);
    EXPECT_EQ(kwz::WideToUtf8(expanded.substr(0, 26)), "C:\\Apps\\YAVO\\C:\\Apps\\YAVO\\");
    // A text of exactly 8192 characters is not cut.
    EXPECT_EQ(r.GetText(L"Common", L"Short"), std::wstring(8192, L'y'));
}

TEST_F(ResourcesTest, LanguagesInNaturalOrder) {
    // Only names ending in ".lng" (any case) count. readme.txt and Lang.lng.bak are left out.
    TEntries setup = {{L"Install.xml", Script(kSettings)}, {L"Lang10.lng", ""}, {L"readme.txt", ""},
                      {L"Lang9.lng", ""},                  {L"English.lng", ""}, {L"lang1.LNG", ""},
                      {L"Lang.lng.bak", ""}};
    TInstallerResources& r = Make(setup);
    // The order is natural: case is ignored and digits compare as numbers, so Lang9 precedes
    // Lang10.
    EXPECT_EQ(r.Languages(),
              (std::vector<std::wstring>{L"English.lng", L"lang1.LNG", L"Lang9.lng", L"Lang10.lng"}));
}

TEST_F(ResourcesTest, LicenceOfTheLanguageFamilyElseEnglish) {
    const struct {
        const wchar_t* language;
        const char* expected;
    } cases[] = {{L"Russian.lng", "russian licence"}, {L"German.lng", "english licence"}, {L"English.lng", "english licence"}};
    for (const auto& c : cases) {
        TInstallerResources& r = Make(SetupFiles(), {}, L"/AUTO=C:\\Apps\\YAVO", c.language);
        r.InitializeLanguages(chooser_);
        auto licence = r.LicenseStream();
        ASSERT_NE(licence, nullptr);
        EXPECT_EQ(Bytes(*licence), c.expected) << kwz::WideToUtf8(c.language);
        // Ends this installer before the next Make in the same test.
        builder_.End();
    }
    // A script without licences gives none.
    TInstallerResources& r = Make(SetupFiles("<setup><product><Settings>" + kSettings + "</Settings></product></setup>"));
    r.InitializeLanguages(chooser_);
    EXPECT_EQ(r.LicenseStream(), nullptr);
}

TEST_F(ResourcesTest, ImagesAndStringLists) {
    // YAVO_SOURCE_DIR must point at the source tree for the sample image to be found.
    std::ifstream png(std::string(YAVO_SOURCE_DIR) + "/sample/setup/header.png", std::ios::binary);
    const std::string header((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(header.empty());
    TEntries setup = SetupFiles();
    setup.push_back({L"header.png", header});
    // Only the first 40 bytes, so decoding fails.
    setup.push_back({L"broken.png", header.substr(0, 40)});
    TInstallerResources& r = Make(setup);

    auto image = r.LoadImage(L"header.png");
    EXPECT_EQ(image->Width(), 640u);
    EXPECT_EQ(image->Height(), 53u);
    // Four bytes per pixel: 640 × 53 × 4 = 135680.
    ASSERT_EQ(image->Pixels().size(), 640u * 53u * 4u);
    EXPECT_EQ(image->Pixels()[3], 255);  // opaque
    HBITMAP bitmap = image->CreateBitmap();
    EXPECT_NE(bitmap, nullptr);
    // The caller owns the bitmap that CreateBitmap returns.
    DeleteObject(bitmap);

    const std::wstring broken = ErrorOf([&] { r.LoadImage(L"broken.png"); });
    // Only the start of the message is fixed; the decoder's reason follows it.
    EXPECT_EQ(broken.rfind(L"\"broken.png\": Cannot decode the image", 0), 0u) << kwz::WideToUtf8(broken);
    EXPECT_EQ(ErrorOf([&] { r.LoadImage(L"none.png"); }), L"Cannot locate \"none.png\" file in setup archive");

    auto list = r.LoadStringList(L"addons.ini");
    // The byte order mark was skipped, so the first key reads as "I0".
    EXPECT_EQ(list->Values(L"I0"), L"addons.png");
    EXPECT_EQ(list->Values(L"CL"), L"/S %s");
}

// Each folder gains a trailing backslash ("S:" becomes "S:\"). ProgramFilesX86 is derived by
// putting " (x86)" before Program Files' trailing backslash.
TEST(ResourcesFolders, ProgramFilesX86FollowsProgramFiles) {
    const auto folders = TInstallerResources::MakeFolders(L"C:\\Users\\Public\\Desktop", L"C:\\Program Files\\", L"S:");
    EXPECT_EQ(folders.ProgramFiles, L"C:\\Program Files\\");
    EXPECT_EQ(folders.ProgramFilesX86, L"C:\\Program Files (x86)\\");
    EXPECT_EQ(folders.Desktop, L"C:\\Users\\Public\\Desktop\\");
    EXPECT_EQ(folders.StartMenu, L"S:\\");

    const auto system = TInstallerResources::SystemFolders();
    for (const std::wstring* folder : {&system.Desktop, &system.ProgramFiles, &system.ProgramFilesX86, &system.StartMenu}) {
        ASSERT_FALSE(folder->empty());
        EXPECT_EQ(folder->back(), L'\\');
    }
    // For example, "C:\Program Files\" gives "C:\Program Files (x86)\".
    EXPECT_EQ(system.ProgramFilesX86, system.ProgramFiles.substr(0, system.ProgramFiles.size() - 1) + L" (x86)\\");
}

// --- The default choice by the user-interface language. Wine takes that
// language from LANG when the process starts (with the locale compiled, see
// tests/wine/wine-locales), so this case runs as separate test runs of this
// binary with LANG, LOCPATH and YAVO_EXPECT_UI_LANGUAGE ("<LANGID>:<file>")
// set; in a plain run it is skipped.

namespace {

// When the value does not fit, GetEnvironmentVariableW returns the size it needs, 256 or more.
// That case gives an empty string, as does an unset or empty variable, where it returns 0.
std::wstring GetEnv(const wchar_t* name) {
    wchar_t value[256] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, 256);
    return n > 0 && n < 256 ? std::wstring(value, n) : std::wstring();
}

}  // namespace

TEST_F(ResourcesTest, PreselectsTheUserInterfaceLanguage) {
    const std::wstring expected = GetEnv(L"YAVO_EXPECT_UI_LANGUAGE");
    if (expected.empty()) GTEST_SKIP() << "needs LANG and YAVO_EXPECT_UI_LANGUAGE";
    const size_t colon = expected.find(L':');
    // Fails early if the process did not start with the language LANG should have set.
    ASSERT_EQ(std::to_wstring(GetUserDefaultUILanguage()), expected.substr(0, colon)) << "LANG not in effect";
    const std::wstring file = expected.substr(colon + 1);

    // Language files with the identifiers 1033 and 1049 only.
    TEntries setup = {{L"Install.xml", Script(kSettings)},
                      {L"English.lng", Utf8File(kEnglish)},
                      {L"Russian.lng", Utf8File(kRussian)}};
    TInstallerResources& r = Make(setup);
    EXPECT_EQ(r.PreselectedLanguageFile(), file);
    // Without a chooser, the preselected file is loaded.
    r.InitializeLanguages();  // no chooser: the preselection is the choice
    // LanguageName is the file name without ".lng", for example "Russian" for "Russian.lng".
    EXPECT_EQ(r.LanguageName() + L".lng", file);
}

// "$TEMP" is the system's temporary folder (from TMP first); when the system
// cannot tell it, its error is raised, and texts without "$TEMP" still work.
TEST_F(ResourcesTest, TempIsTheSystemsTemporaryFolderOrItsError) {
    TInstallerResources& r = Make(SetupFiles());
    r.InitializeLanguages(chooser_);
    // The destructor puts TMP back, or removes it when it was empty or unset, also when an ASSERT
    // ends the test early.
    struct RestoreTmp {
        std::wstring saved = GetEnv(L"TMP");
        ~RestoreTmp() { SetEnvironmentVariableW(L"TMP", saved.empty() ? nullptr : saved.c_str()); }
    } restore;
    // 303 characters, longer than MAX_PATH (260).
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L'a');
    const struct {
        std::wstring tmp;
        const wchar_t* expected;  // nullptr: the folder is too long for the system
    } cases[] = {
        {L"C:\\Tmp\\Setup", L"C:\\Tmp\\Setup\\x.tmp"},
        {L"C:\\Tmp\\Setup\\", L"C:\\Tmp\\Setup\\x.tmp"},
        {tooLong, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kwz::WideToUtf8(c.tmp.substr(0, 20)));
        ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", c.tmp.c_str()));
        if (c.expected) {
            EXPECT_EQ(r.ExpandPath(L"$TEMPx.tmp"), c.expected);
            continue;
        }
        // Wine refuses a TMP longer than MAX_PATH with
        // ERROR_FILENAME_EXCED_RANGE; a system that hands the long folder
        // back is right too. Never may "$TEMP" become a relative path.
        try {
            const std::wstring path = r.ExpandText(L"$TEMPx.tmp");
            EXPECT_EQ(path, tooLong + L"\\x.tmp");
        } catch (const kwz::EOSError& e) {
            EXPECT_NE(e.ErrorCode(), 0u);
            // The message begins "System Error.  Code: N.", with two spaces before "Code".
            EXPECT_EQ(e.Message().rfind(L"System Error.  Code: " + std::to_wstring(e.ErrorCode()) + L".", 0), 0u);
        }
        // A text without "$TEMP" still expands after TMP is set to a folder the system rejects.
        EXPECT_EQ(r.GetText(L"Common", L"Plain"), L"plain text");
    }
}
