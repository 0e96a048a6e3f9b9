// The sample product's setup files: every language file carries every text
// the program asks for, and the script names files that exist.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace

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
    // PNG sizes from the IHDR chunk: the sizes the wizard draws them at.
    const struct {
        const char* name;
        uint32_t width, height;
    } images[] = {{"header.png", 640, 53}, {"header_dark.png", 640, 53}, {"wizard_light.png", 188, 435},
                  {"wizard_dark.png", 188, 435}, {"addons.png", 180, 90}};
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
