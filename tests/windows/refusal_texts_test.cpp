// Refusals read in the run's language: the reasons a destination, a command
// line, a log, a script target or a still-running player is refused come
// from the language files, and a text a language file lacks reads in English.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../native/package_fixture.h"
#include "app/entry.h"
#include "core/destination.h"
#include "core/extract_targets.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "core/package/package_reader.h"
#include "lib/strings.h"
#include "installer_builder.h"
#include "lib/win/run_log.h"
#include "product/close_applications_action.h"
#include "scratch_folder.h"
#include "test_product.h"
#include "wine_path.h"

namespace {

// Returns the message of the kwz::Exception that f throws, or "(no error)" when f returns
// normally, so a refusal that no longer happens shows up as a text mismatch. Other exception types
// pass through.
std::wstring ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const kwz::Exception& e) {
        return e.Message();
    }
    return L"(no error)";
}

// An installer of the given packages, its language chosen as the wizard
// would (none: as it stands before the language is chosen).
class RefusalTexts : public ::testing::Test {
protected:
    // An empty language stands for the state before one is chosen. The factory supplies the
    // resources from which the started installer reads its texts.
    void Make(std::function<std::unique_ptr<TInstallerResources>()> factory, const wchar_t* language) {
        builder_.Resources(std::move(factory)).Start(L"", language ? language : L"");
    }

    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, TTestProductInfo>(L"TTestProductInfo")};
};

// Returns true on the first character in U+0400 to U+04FF, the Cyrillic block; an empty text has
// none.
bool HasCyrillic(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x400 && c <= 0x4FF) return true;
    return false;
}

}  // namespace

TEST_F(RefusalTexts, GermanAndRussianRunsRefuseInTheirLanguage) {
    TScratchFolder scratch;
    // A path inside the scratch folder, used in the "file in the way" case as the parent of the
    // destination.
    const std::wstring file = scratch.File(L"taken");
    struct Case {
        const char* what;
        std::function<std::wstring()> message;
    };
    // Each case builds its message only when called, so the same list, read after each Make, gives
    // the texts of the language chosen at that point.
    const Case cases[] = {
        {"drive root", [] { return ErrorOf([] { CheckedDestination(L"C:\\"); }); }},
        {"special folder, uninstalling", [] { return ErrorOf([] { CheckedDestination(L"C:\\Windows", true); }); }},
        {"character no name may hold", [] { return ErrorOf([] { CheckedDestination(L"C:\\Apps\\a|b"); }); }},
        {"name of a device", [] { return ErrorOf([] { CheckedDestination(L"C:\\Apps\\CON"); }); }},
        {"not a drive", [] { return ErrorOf([] { CheckedDestination(L"1:\\Apps"); }); }},
        {"drive that cannot be reached", [] { return FolderCreationProblem(L"Q:\\Apps\\YAVO\\"); }},
        {"file in the way", [file] { return FolderCreationProblem(file + L"\\YAVO\\"); }},
        {"stray text", [] { return ErrorOf([] { RefuseStrayText(L"/AUTO=C:\\Program Files\\YAVO"); }); }},
        {"log on a device", [] { return ErrorOf([] { kwz::PrepareRunLog(L"NUL"); }); }},
        {"script target outside", [] {
             return ErrorOf([] { CheckExtractTarget(L"D:\\Elsewhere\\x.dll", {L"C:\\Apps\\YAVO\\"}); });
         }},
        {"player still running",
         [] { return TInstallerActionCloseApplications::StillRunningMessage({L"TYAVOMainForm"}); }},
        {"no administrator rights", [] { return EInstallerNoAdminRightsError().Message(); }},
        {"title of the Setup box", [] { return kwz::LocalText(messages::kSetupBox); }},
    };
    std::vector<std::wstring> english;
    // English comes first, as the baseline that every other language's message must differ from,
    // case by case.
    Make(testing_support::SampleResources, L"English.lng");
    for (const Case& c : cases) english.push_back(c.message());
    // Each language starts the installer anew, and then every case is read again.
    for (const wchar_t* language : {L"German.lng", L"Russian.lng"}) {
        Make(testing_support::SampleResources, language);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].what) + " in " + kwz::WideToUtf8(language));
            const std::wstring message = cases[i].message();
            // Differing from English alone would let a text that is half English pass. So the next
            // checks also ban common English words, and a Russian message must contain Cyrillic.
            EXPECT_NE(message, english[i]);
            for (const wchar_t* word : {L"cannot", L"folder", L"Choose", L" is ", L"the "})
                EXPECT_EQ(message.find(word), std::wstring::npos) << kwz::WideToUtf8(message);
            if (kwz::SameText(language, L"Russian.lng")) EXPECT_TRUE(HasCyrillic(message)) << kwz::WideToUtf8(message);
        }
    }
    // The log case goes through kwz::PrepareRunLog, so the run log is closed here to keep that
    // case from carrying into later tests.
    kwz::CloseRunLog();
}

TEST_F(RefusalTexts, ATextALanguageLacksReadsInEnglish) {
    using test_packages::MakePackage;
    using test_packages::Utf8File;
    // English has both refusal texts, while German has only DestProtected, so its drive-root
    // reason has to come from English.lng.
    const auto factory = [] {
        return std::make_unique<TInstallerResources>(
            MakePackage({{L"Install.xml", "<?xml version=\"1.0\"?><setup><product><Settings/></product></setup>"},
                         {L"English.lng", Utf8File(L"[File]\r\nName=English\r\nLangId=1033\r\n[Refusals]\r\n"
                                                   L"DestProtected=EN <%s> %s\r\nDriveRoot=EN drive root\r\n")},
                         {L"German.lng", Utf8File(L"[File]\r\nName=Deutsch\r\nLangId=1031\r\n[Refusals]\r\n"
                                                  L"DestProtected=DE <%s> %s\r\n")}}),
            MakePackage({}));
    };
    struct Case {
        const wchar_t* language;  // none: before the language is chosen
        const wchar_t* expected;
    };
    // Under German the frame is German and the reason inside it comes from English.lng. English,
    // or no language at all, takes both from English.lng.
    for (const Case& c : {Case{L"German.lng", L"DE <C:\\> EN drive root"}, Case{L"English.lng", L"EN <C:\\> EN drive root"},
                          Case{nullptr, L"EN <C:\\> EN drive root"}}) {
        Make(factory, c.language);
        // Compared as UTF-8 so that a mismatch prints readably.
        EXPECT_EQ(kwz::WideToUtf8(ErrorOf([] { CheckedDestination(L"C:\\"); })), kwz::WideToUtf8(c.expected));
        // A text that neither file has is the program's English.
        EXPECT_EQ(kwz::WideToUtf8(ErrorOf([] { CheckedDestination(L"1:\\Apps"); })),
                  "\"1:\\Apps\" cannot be the program's folder: \"1:\" is not a drive. Choose another folder.");
    }
    // With the installer gone the texts are the program's English again.
    builder_.End();
    EXPECT_EQ(kwz::WideToUtf8(ErrorOf([] { CheckedDestination(L"C:\\"); })),
              "\"C:\\\" cannot be the program's folder: it is the root of a drive. Choose a folder of its own for the "
              "program, such as a new folder inside it.");
}

// Before the installer exists (a refused log, missing administrator rights)
// the entry reads the language the setup package preselects; without that
// lookup the same runs are refused in English.
TEST_F(RefusalTexts, ARunWithoutAnInstallerYetReadsThePreselectedLanguage) {
    using test_packages::MakePackage;
    using test_packages::Utf8File;
    // No file claims 1033 and no system language is 2057 here, so the first
    // by name, "Deutsch", is preselected whatever the system's language.
    const auto openSetup = [] {
        // A package that only the early lookup opens, each time it asks. German.lng lacks
        // LogDevice, so that reason falls back to English.lng's.
        return MakePackage(
            {{L"Install.xml", "<?xml version=\"1.0\"?><setup><product><Settings/></product></setup>"},
             {L"English.lng", Utf8File(L"[File]\r\nName=English (UK)\r\nLangId=2057\r\n[Refusals]\r\n"
                                       L"LogRefused=EN <%s> %s\r\nLogDevice=EN device\r\nNoAdminRights=EN admin\r\n")},
             {L"German.lng", Utf8File(L"[File]\r\nName=Deutsch\r\nLangId=1031\r\n[Refusals]\r\n"
                                      L"LogRefused=DE <%s> %s\r\nNoAdminRights=DE admin\r\n")}});
    };
    struct Case {
        const char* what;
        const wchar_t* args;
        bool admin;
        const char* preselected;  // the message with the early lookup
        const char* english;      // without it
    };
    // With the lookup, the log case shows German's frame around English.lng's "EN device". Without
    // it, both messages are the program's own English.
    const Case cases[] = {
        {"log on a device", L"/LOG=NUL", true, "DE <NUL> EN device",
         "Cannot create the log file \"NUL\".\r\nThe name is that of a device."},
        {"no administrator rights", L"", false, "DE admin",
         "Administrator rights are required to process this operation."},
    };
    for (const Case& c : cases) {
        // Each case runs with and without EarlyTexts, and only that field differs, so any
        // difference in the shown text comes from the lookup.
        for (const bool early : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (early ? " with" : " without") + " the early lookup");
            std::vector<std::wstring> shown;
            TEntryEnvironment env;
            // Stubs for what the entry asks of the system. The admin answer decides whether the
            // rights refusal appears, and the log case runs as administrator so that it gets as
            // far as the /LOG check.
            env.IsVistaOrLater = [] { return false; };
            env.IsUserAdmin = [admin = c.admin] { return admin; };
            env.ExecutableFolder = [] { return std::wstring(L"C:\\Apps\\"); };
            env.ExecutableName = [] { return std::wstring(L"YAVO-Setup.exe"); };
            env.ShowError = [&shown](const std::wstring& text) { shown.push_back(text); };
            if (early) env.EarlyTexts = TInstallerResources::EarlyTextLookup(openSetup);
            // Both refusals end the run with 1603 and show exactly one error through ShowError.
            EXPECT_EQ(RunSetup(c.args, env), 1603);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(kwz::WideToUtf8(shown[0]), early ? c.preselected : c.english);
        }
    }
    // A setup package that cannot be read leaves the texts English.
    TEntryEnvironment env;
    env.IsVistaOrLater = [] { return false; };
    env.IsUserAdmin = [] { return false; };
    std::wstring shown;
    env.ShowError = [&shown](const std::wstring& text) { shown = text; };
    // The opener throws ESetupPackageReadError. The run still ends with 1603 and shows the rights
    // refusal in the program's English instead of failing in some other way.
    env.EarlyTexts = TInstallerResources::EarlyTextLookup(
        []() -> std::unique_ptr<TSetupPackageReader> { throw ESetupPackageReadError(); });
    EXPECT_EQ(RunSetup(L"", env), 1603);
    EXPECT_EQ(kwz::WideToUtf8(shown), "Administrator rights are required to process this operation.");
}
