// The language dialog over a setup package made in memory: its order, its
// first choice for several user-interface languages, the icons, and the
// dialog as a person meets it (OK only, Enter accepts).
#include "ui/language_dialog.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "../native/package_fixture.h"
#include "core/installer_resources.h"
#include "core/package/package_reader.h"
#include "lib/ui/application.h"

using test_packages::MakePackage;
using test_packages::TEntries;
using test_packages::Utf8File;

namespace {

// An icon file of one 16 x 16 image, 32 bits per pixel, as hexadecimal text.
std::wstring IconHex() {
    // The header bytes come first; the loop below appends two four-byte values after them.
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    // This works out to 40 + 1024 + 64 = 1128 bytes: a 40-byte header, 16 × 16 pixels of 4 bytes
    // each, and 16 rows of 4 more bytes.
    const uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
    // Each value is appended low byte first. For example, 1128 becomes 0x68, 0x04, 0, 0.
    for (uint32_t v : {imageSize, 22u})
        for (int i = 0; i < 4; ++i) ico.push_back(static_cast<uint8_t>(v >> (8 * i)));
    const uint8_t header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
    ico.insert(ico.end(), header, header + 40);
    // All 256 pixels get the same four bytes, so the image is one flat colour.
    for (int i = 0; i < 16 * 16; ++i) ico.insert(ico.end(), {0x20, 0x40, 0xC0, 0xFF});
    // These 64 zero bytes close the image and match the last term of imageSize.
    ico.insert(ico.end(), 16 * 4, 0);
    std::wstring hex;
    const wchar_t* digits = L"0123456789ABCDEF";
    // Each byte becomes two uppercase hex digits, high nibble first, so 0xC0 gives "C0".
    for (uint8_t b : ico) hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

// An empty icon leaves out the Icon key entirely, so the file carries no icon text at all.
std::string LanguageFile(const std::wstring& name, int langId, const std::wstring& icon = L"") {
    return Utf8File(L"[File]\r\nName=" + name + L"\r\nLangId=" + std::to_wstring(langId) +
                    (icon.empty() ? L"" : L"\r\nIcon=" + icon) + L"\r\n");
}

// The language entries go into the setup package next to a minimal Install.xml. The second package
// is built empty.
std::unique_ptr<TInstallerResources> Resources(const TEntries& languages) {
    TEntries setup = languages;
    setup.push_back({L"Install.xml", "<?xml version=\"1.0\"?><setup><product/></setup>"});
    return std::make_unique<TInstallerResources>(MakePackage(setup), MakePackage({}));
}

class LanguageDialogTest : public testing::Test {
protected:
    // Restores the hook to the system's own UI language, so an id set by one test does not leak
    // into the next.
    void TearDown() override {
        kwz::TKWZCustomLanguageDialog::UserInterfaceLanguage = [] { return static_cast<int>(GetUserDefaultUILanguage()); };
    }
    // The dialog reads the user's language through this hook, so each case can pretend to a
    // different UI language.
    static void InterfaceLanguage(int langId) {
        kwz::TKWZCustomLanguageDialog::UserInterfaceLanguage = [langId] { return langId; };
    }
};

std::vector<std::wstring> ListTexts(kwz::TKWZImageComboBox& list) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.ItemText(i));
    return texts;
}

}  // namespace

TEST_F(LanguageDialogTest, ListsByNameAndChoosesTheInterfaceLanguageElseUsEnglishElseTheFirst) {
    // Files in natural order: English, German, Russian, Zulu, Zz (two named
    // "deutsch" keep the files' order).
    const TEntries files = {{L"English.lng", LanguageFile(L"English", 1033, IconHex())},
                            {L"German.lng", LanguageFile(L"Deutsch", 1031, L"0001zz")},
                            {L"Russian.lng", LanguageFile(L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439", 1049)},
                            {L"Zulu.lng", LanguageFile(L"deutsch", 1031)}};
    auto resources = Resources(files);
    const struct {
        int Ui;
        bool WithEnglish;
        std::wstring Chosen;
    } cases[] = {
        {1049, true, L"Russian.lng"},
        {1031, true, L"German.lng"},   // the first of the two in list order
        {1036, true, L"English.lng"},  // no French: US English
        {1036, false, L"German.lng"},  // no English either: the first by name
    };
    // Each case builds its own resources, because the last case needs a package without
    // English.lng.
    for (const auto& c : cases) {
        InterfaceLanguage(c.Ui);
        TEntries these = files;
        // The first entry is English.lng, so this case keeps only German, Russian and Zulu.
        if (!c.WithEnglish) these.erase(these.begin());
        auto r = Resources(these);
        // False asks for the choice without showing the dialog. The last test passes true and has
        // to answer the shown dialog.
        EXPECT_EQ(TInstallerLanguageDialog::SelectLanguageFile(*r, false), c.Chosen) << c.Ui;
    }

    InterfaceLanguage(1033);
    TInstallerLanguageDialog dialog(*resources);
    dialog.Populate();
    // Rows are sorted by name without regard to case. Latin names come before the Cyrillic one.
    EXPECT_EQ(ListTexts(dialog.List()), (std::vector<std::wstring>{L"Deutsch", L"deutsch", L"English",
                                                                    L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"}));
    EXPECT_EQ(dialog.List().ItemData(1), 3);  // the tag: the file's index in Languages
    // Selection counts files in Languages, not list rows. English is row 2 but file 0.
    EXPECT_EQ(dialog.Selection(), 0);         // English.lng
    // Row 2 is English, the only file whose Icon value decodes to an image.
    EXPECT_TRUE(dialog.List().HasImage(2));
    EXPECT_FALSE(dialog.List().HasImage(0));  // undecodable icon text: no image
    EXPECT_FALSE(dialog.List().HasImage(3));
}

TEST_F(LanguageDialogTest, ShownItClosesOnlyThroughOkAndEnterAccepts) {
    InterfaceLanguage(1033);
    auto resources = Resources({{L"English.lng", LanguageFile(L"English", 1033)},
                                {L"German.lng", LanguageFile(L"Deutsch", 1031)}});
    // This thread acts as the person at the screen, while the main thread sits in the dialog.
    auto person = std::async(std::launch::async, [] {
        HWND dialog = nullptr;
        // The loop polls up to 100 times, 100 ms apart, so it gives up after about 10 seconds.
        for (int i = 0; i < 100 && dialog == nullptr; ++i) {
            Sleep(100);
            HWND found = FindWindowW(L"TKWZForm", L"Select Language");
            if (found && IsWindowVisible(found)) dialog = found;
        }
        if (dialog == nullptr) return std::wstring(L"no dialog");
        // SendMessageW returns only once the dialog has handled WM_CLOSE. A dialog that is still
        // visible therefore refused to close.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        if (!IsWindowVisible(dialog)) return std::wstring(L"closed by WM_CLOSE");
        const HMENU menu = GetSystemMenu(dialog, FALSE);
        if (!(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED)) return std::wstring(L"Close enabled");
        if (!(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST)) return std::wstring(L"not on top");
        // Up from "English" to "Deutsch" (the list holds Deutsch, English), then Enter.
        HWND focus = nullptr;
        GUITHREADINFO info{sizeof(info)};
        // Keys posted from this thread must go to the control that has focus in the dialog's own
        // thread, not to the dialog window.
        if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) focus = info.hwndFocus;
        if (focus == nullptr) return std::wstring(L"no focus");
        for (UINT key : {VK_UP, VK_RETURN}) {
            // The lParam of 1 is a repeat count of one. The key-up value also sets the
            // previous-state and transition bits.
            PostMessageW(focus, WM_KEYDOWN, key, 1);
            PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
            // The pause lets Up change the selection before Enter accepts it.
            Sleep(200);
        }
        // An empty string means every check passed. Any other string names the first one that
        // failed.
        return std::wstring();
    });
    // This call blocks until the dialog is accepted, which happens here through the Enter posted
    // by the other thread.
    const std::wstring chosen = TInstallerLanguageDialog::SelectLanguageFile(*resources, true);
    EXPECT_EQ(person.get(), L"");
    // The list holds Deutsch and English, and English starts selected, so one Up reaches
    // German.lng.
    EXPECT_EQ(chosen, L"German.lng");
}
