#include "lib/ui/language_dialog.h"

#include "lib/ui/application.h"

namespace kwz {

std::function<int()> TKWZCustomLanguageDialog::UserInterfaceLanguage = [] {
    return static_cast<int>(GetUserDefaultUILanguage());
};

TKWZCustomLanguageDialog::TKWZCustomLanguageDialog()
    : TKWZForm(TKWZFormParams{L"Select Language", 220, 75, nullptr, false}) {
    // The list along the top and the button along the bottom, inside the
    // margins (8 around the list; 60 beside and 8 below the button).
    list_.SetBounds(8, 8, 204, 24);
    // Named as the dialog is: nothing else on it says what the list holds.
    list_.SetAccessibleName(Text());
    ok_.SetCaption(L"OK");
    ok_.SetDefault(true);
    ok_.SetBounds(60, 42, 100, 25);
    ok_.OnClick = [this] { Accept(); };
    SetCloseEnabled(false);
    // Above other windows, in the middle of the screen it appears on.
    RECT window{};
    GetWindowRect(Handle(), &window);
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = window.right - window.left, height = window.bottom - window.top;
    SetWindowPos(Handle(), HWND_TOPMOST, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

TKWZCustomLanguageDialog::~TKWZCustomLanguageDialog() = default;

void TKWZCustomLanguageDialog::Populate() {
    TKWZIniFile reader;
    EnumLangs(reader, [this, &reader](size_t tag) {
        TKWZLanguageInfo info = ReadLanguageInfo(reader, tag);
        TIcon icon = IconFromFileBytes(info.Icon, Scale(TKWZImageComboBox::kImageSize));
        const std::wstring name = info.Name;
        const size_t at = InsertByName(items_, std::move(info));
        list_.InsertItem(static_cast<int>(at), name, std::move(icon), static_cast<intptr_t>(tag));
    });
    list_.SetItemIndex(DefaultLanguage(items_, UserInterfaceLanguage()));
}

int TKWZCustomLanguageDialog::Selection() const {
    const int index = list_.ItemIndex();
    return index < 0 ? -1 : static_cast<int>(list_.ItemData(index));
}

void TKWZCustomLanguageDialog::Accept() {
    done_ = true;
    closing_ = true;
    ShowWindow(Handle(), SW_HIDE);
}

int TKWZCustomLanguageDialog::ShowModal() {
    Show();
    list_.SetFocus();
    MSG message{};
    while (!done_) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            // The application is ending: the outer loop must see it too.
            PostQuitMessage(static_cast<int>(message.wParam));
            return IDCANCEL;
        }
        if (result == -1) return IDCANCEL;
        if (!TranslateFormMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return IDOK;
}

}  // namespace kwz
