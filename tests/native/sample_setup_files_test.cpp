// The sample product's setup files: every language file carries every text
// the program asks for, and the script names files that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/language_keys.h"
#include "core/package/installer_script.h"
#include "lib/ini_file.h"
#include "lib/strings.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSample = fs::path(YAVO_SOURCE_DIR) / "sample";

std::vector<fs::path> LanguageFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSample / "setup"))
        if (entry.path().extension() == ".lng") files.push_back(entry.path());
    return files;
}

std::unique_ptr<TInstallerScript> SampleScript() {
    kwz::TFileStream stream((kSample / "setup" / "Install.xml").wstring(), kwz::FileMode::OpenRead);
    auto script = std::make_unique<TInstallerScript>();
    script->LoadFromStream(stream);
    return script;
}

size_t Count(const std::wstring& text, const std::wstring& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Files the build adds to the product package besides sample/product/ (the
// stand-in programs).
const std::set<std::wstring> kBuiltPrograms = {L"YAVO.exe", L"Elevator.exe"};

// Upper case for the sample's scripts (Latin, Latin-1, Cyrillic), the same on
// every system the test runs on.
wchar_t Fold(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return static_cast<wchar_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 0x50);
    return c;
}

// The letter a caption gives to Alt ("&&" is a plain "&"); 0 when none.
wchar_t Mnemonic(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return Fold(caption[i + 1]);
        ++i;
    }
    return 0;
}

// The sections of a language file named like pages ("[Page...]").
std::set<std::wstring> PageSections(const fs::path& file) {
    std::ifstream in(file);
    std::set<std::wstring> pages;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("[Page", 0) == 0 && line.back() == ']')
            pages.insert(kwz::Utf8ToWide(line.substr(1, line.size() - 2)));
    }
    return pages;
}

// The navigation buttons that can show beside each page's own controls:
// Back where the page may have one before it, and every caption Next can
// take there (it names the step that follows).
const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> kPageButtons = {
    {L"PageWelcome", {L"bNext", L"bInstall", L"bUninstall"}},
    {L"PageLicense", {L"bBack", L"bNext", L"bInstall"}},
    {L"PageSetup", {L"bBack", L"bNext", L"bInstall"}},
    {L"PageAddons", {L"bBack", L"bNext", L"bInstall"}},
    {L"PageIntegration", {L"bBack", L"bNext", L"bInstall"}},
    {L"PageReadyToInstall", {L"bBack", L"bNext", L"bInstall"}},
    {L"PageInstall", {L"bNext"}},
    {L"PageUninstallParams", {L"bBack", L"bNext", L"bUninstall"}},
    {L"PageUninstall", {L"bNext"}},
    {L"PageFinish", {L"bFinish"}},
    {L"PageUninstallFinish", {L"bFinish"}},
};

}  // namespace

// Alt with a letter must reach one control: on every page of every language,
// no two of the page's captions, nor a caption and a navigation button
// shown with it, share a letter. The header's title and description are
// drawn as plain text and take no letter.
TEST(SampleSetupFiles, EveryPageGivesEachAltLetterOnce) {
    for (const auto& file : LanguageFiles()) {
        SCOPED_TRACE(file.filename().string());
        kwz::TKWZIniFile ini(file.wstring());
        std::set<std::wstring> pagesSeen;
        for (const auto& [page, buttons] : kPageButtons) {
            pagesSeen.insert(page);
            std::vector<std::pair<wchar_t, std::wstring>> letters;  // letter, "section/key"
            for (const std::wstring& button : buttons)
                letters.emplace_back(Mnemonic(ini.ReadString(L"Common", button)), L"Common/" + button);
            std::vector<std::wstring> keys;
            ini.ReadSection(page, keys);
            for (const std::wstring& key : keys)
                if (key != L"Title" && key != L"Description")
                    letters.emplace_back(Mnemonic(ini.ReadString(page, key)), page + L"/" + key);
            for (size_t i = 0; i < letters.size(); ++i)
                for (size_t j = i + 1; j < letters.size(); ++j) {
                    const bool bothButtons = i < buttons.size() && j < buttons.size();  // never shown together
                    if (letters[i].first != 0 && letters[i].first == letters[j].first && !bothButtons)
                        ADD_FAILURE() << kwz::WideToUtf8(letters[i].second) << " and "
                                      << kwz::WideToUtf8(letters[j].second) << " share Alt+"
                                      << kwz::WideToUtf8(std::wstring(1, letters[i].first));
                }
        }
        // A page the table does not know would go unchecked.
        for (const std::wstring& section : PageSections(file))
            EXPECT_TRUE(pagesSeen.count(section)) << kwz::WideToUtf8(section);
    }
}

TEST(SampleSetupFiles, EveryLanguageFileHasEveryText) {
    const auto files = LanguageFiles();
    ASSERT_GE(files.size(), 3u);
    const auto script = SampleScript();
    std::set<int> langIds;
    std::set<std::wstring> names;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        kwz::TKWZIniFile ini(file.wstring());
        ASSERT_FALSE(ini.IsEmpty());
        for (const TLanguageKey& key : LanguageKeys)
            EXPECT_FALSE(ini.ReadString(key.Section, key.Key).empty())
                << kwz::WideToUtf8(key.Section) << "/" << kwz::WideToUtf8(key.Key);
        // The finish page's check boxes read the actions' display names.
        for (const auto& action : script->Actions)
            EXPECT_FALSE(ini.ReadString(L"PageFinish", action->GetDisplayName()).empty())
                << kwz::WideToUtf8(action->GetDisplayName());
        // Format strings carry exactly the arguments their callers pass.
        for (const auto& [section, key, args] : {std::tuple{L"Common", L"E1", 1}, {L"Common", L"E3", 1},
                                                 {L"Common", L"QM2", 1}, {L"PageAddons", L"L1", 1},
                                                 {L"PageAddons", L"L2", 2}})
            EXPECT_EQ(Count(ini.ReadString(section, key), L"%"), static_cast<size_t>(args))
                << kwz::WideToUtf8(section) << "/" << kwz::WideToUtf8(key);
        // Every text read with its English fallback (refusals, errors, the
        // box title, the summary's lines, the screen reader's actions), with
        // the arguments its English text takes; the English file gives the
        // very text the program falls back to.
        const bool english = file.filename() == "English.lng";
        for (const kwz::TTextId* id : kAllTexts) {
            const std::wstring text = ini.ReadString(id->Section, id->Key);
            EXPECT_EQ(Count(text, L"%s"), Count(id->English, L"%s")) << kwz::WideToUtf8(id->Key);
            if (english) EXPECT_EQ(kwz::WideToUtf8(text), kwz::WideToUtf8(id->English));
            else EXPECT_NE(text, id->English) << kwz::WideToUtf8(id->Key);
        }
        EXPECT_TRUE(langIds.insert(ini.ReadInteger(L"File", L"LangId", 0)).second);
        EXPECT_TRUE(names.insert(ini.ReadString(L"File", L"Name")).second);
        const std::wstring family = ini.ReadString(L"File", L"Family");
        EXPECT_TRUE(family == L"EN" || family == L"RU") << kwz::WideToUtf8(family);
    }
    EXPECT_TRUE(langIds.count(1033) && langIds.count(1049));
}

TEST(SampleSetupFiles, ScriptNamesFilesThatShip) {
    const auto script = SampleScript();
    EXPECT_EQ(script->GetSetting(L"ProductName"), L"YAVO");
    EXPECT_EQ(script->GetSetting(L"ProductVersion"), L"5.10");
    EXPECT_GE(std::stoi(script->GetSetting(L"ProductVersionId")), 5109);
    for (const wchar_t* setting : {L"Publisher", L"ProductVersionNo", L"BuildDate", L"HomePage"})
        EXPECT_FALSE(script->GetSetting(setting).empty()) << kwz::WideToUtf8(setting);

    std::set<std::wstring> families;
    for (const auto& file : script->Components) {
        const std::wstring source = file->GetDisplayName();
        families.insert(file->LangFamily);
        EXPECT_EQ(file->Name.rfind(L"$DEST", 0), 0u) << kwz::WideToUtf8(file->Name);
        if (kBuiltPrograms.count(source)) continue;
        std::wstring path = source;
        for (auto& c : path)
            if (c == L'\\') c = L'/';
        EXPECT_TRUE(fs::is_regular_file(kSample / "product" / path)) << kwz::WideToUtf8(source);
    }
    EXPECT_EQ(families, (std::set<std::wstring>{L"", L"EN", L"RU"}));

    ASSERT_EQ(script->License.Count(), 2u);
    for (const auto& license : script->License) EXPECT_TRUE(fs::is_regular_file(kSample / "setup" / license->Name));

    bool desktop = false, startMenu = false, nonExe = false;
    for (const auto& shortcut : script->Shortcuts) {
        desktop |= shortcut->Name.find(L"$DESKTOP") != std::wstring::npos;
        startMenu |= shortcut->Name.find(L"$STARTMENU") != std::wstring::npos;
        const std::wstring target = shortcut->GetDisplayName();
        nonExe |= !kwz::SameText(target.substr(target.size() - 4), L".exe");
    }
    EXPECT_TRUE(desktop && startMenu && nonExe);
    EXPECT_EQ(script->Actions.Count(), 2u);
}

TEST(SampleSetupFiles, ArtworkAndAddonsDescription) {
    // PNG sizes from the IHDR chunk: the sizes the wizard draws them at, at
    // 96 DPI and, for the "_144" and "_192" variants, at 144 and 192 DPI
    // (the 96-DPI size scaled as the wizard scales lengths).
    const struct {
        const char* name;
        uint32_t width, height;
    } images[] = {{"header.png", 640, 53},           {"header_dark.png", 640, 53},
                  {"wizard_light.png", 188, 435},    {"wizard_dark.png", 188, 435},
                  {"addons.png", 180, 90},           {"header_144.png", 960, 80},
                  {"header_dark_144.png", 960, 80},  {"wizard_light_144.png", 282, 653},
                  {"wizard_dark_144.png", 282, 653}, {"addons_144.png", 270, 135},
                  {"header_192.png", 1280, 106},     {"header_dark_192.png", 1280, 106},
                  {"wizard_light_192.png", 376, 870}, {"wizard_dark_192.png", 376, 870},
                  {"addons_192.png", 360, 180}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        kwz::TFileStream stream((kSample / "setup" / image.name).wstring(), kwz::FileMode::OpenRead);
        uint8_t head[24];
        stream.ReadBuffer(head, sizeof head);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
        auto be32 = [&](int at) {
            return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
        };
        EXPECT_EQ(be32(16), image.width);
        EXPECT_EQ(be32(20), image.height);
    }

    // "addons.ini" is a list of name=value lines without a section header.
    kwz::TFileStream raw((kSample / "setup" / "addons.ini").wstring(), kwz::FileMode::OpenRead);
    std::string bytes(static_cast<size_t>(raw.Size()), '\0');
    raw.ReadBuffer(bytes.data(), bytes.size());
    for (const char* key : {"I0=addons.png\n", "L0=", "L1=", "L2=", "P1=", "P2=", "P3=", "P4=", "CL="})
        EXPECT_NE(bytes.find(key), std::string::npos) << key;
    const std::string commandLine = bytes.substr(bytes.find("CL="), bytes.find('\n', bytes.find("CL=")) - bytes.find("CL="));
    EXPECT_EQ(Count(kwz::Utf8ToWide(commandLine), L"%s"), 1u);
}
