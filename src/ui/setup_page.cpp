#include "ui/setup_page.h"

#include <cwctype>
#include <memory>
#include <mutex>
#include <thread>

#include "core/destination.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "lib/path_parts.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "product/product_info_yavo.h"

std::function<std::optional<std::wstring>(const kwz::TKWZFolderBrowserParams&)> TInstallerPageSetup::BrowseForFolder =
    kwz::BrowseForFolder;

namespace {

TInstaller& Installer() { return *CurrentInstaller; }

}  // namespace

void TInstallerPageSetup::CreateControls() {
    auto& destinationLabel = CreateHeaderLabel(Bounds(40, 30, 540, 20), L"LB1");
    PathEdit = &CreateControl<kwz::TKWZEdit>(Bounds(60, 70, 540, 21), L"PathEdit");
    PathEdit->SetAccessibleLabel(destinationLabel);
    PathEdit->OnChange = [this] {
        updatingFromEdit_ = true;
        EditChanged();
    };
    PathEdit->AddButton(L"", 100, [this] { Browse(); });
    CB1 = &CreateCheckBox(Bounds(60, 100, 540, 17), L"CB1", [this] { OptionsChanged(); });
    CB4 = &CreateCheckBox(Bounds(60, 120, 540, 17), L"CB4", [this] { OptionsChanged(); });
    CreateHeaderLabel(Bounds(40, 150, 540, 20), L"LB2");
    CB3 = &CreateRadioBox(Bounds(60, 190, 540, 16), L"CB3", [this] { ModeChanged(); });
    CreateLabel(Bounds(79, 212, 500, 48), L"CB3Hint", true).SetEnabled(false);
    CB2 = &CreateRadioBox(Bounds(60, 248, 540, 16), L"CB2", [this] { ModeChanged(); });
}

void TInstallerPageSetup::Localize() {
    TInstallerPage::Localize();
    PathEdit->SetButtonCaption(0, GetText(L"Browse"));
}

bool TInstallerPageSetup::CanGoNext() { return !PathEdit->EditText().empty() && problem_.empty() && !checking_; }

void TInstallerPageSetup::Prepare() { UpdatePage(); }

void TInstallerPageSetup::Shown() { PathEdit->SetFocus(); }

namespace {

// A drive and its root ("C:\...") or a share ("\\server\share\...").
// Anything else would be resolved against the current folder, which the
// person on the page never sees.
bool IsFullPath(const std::wstring& text) {
    const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (text.size() >= 3 && iswalpha(text[0]) && text[1] == L':' && slash(text[2])) return true;
    return text.size() >= 2 && slash(text[0]) && slash(text[1]);
}

}  // namespace

std::function<std::wstring(const std::wstring&)> TInstallerPageSetup::CheckFolder = [](const std::wstring& path) {
    try {
        return FolderCreationProblem(CheckedDestination(path));
    } catch (const EInstallerDestinationError& e) {
        return e.Message();
    }
};

namespace {

// Tells the page that an answer waits in its mailbox.
constexpr UINT kFolderChecked = WM_APP + 1;

}  // namespace

// The answer of a check made off the main thread.
struct TInstallerPageSetup::TFolderCheck {
    uint64_t Id = 0;
    std::wstring Problem;
    TInstaller::TPreparedDestination Prepared;
};

// The page and the checks' threads share it. A thread leaves its answer
// here and tells the page; once the page is gone it leaves nothing, and what
// it made goes with the thread.
struct TInstallerPageSetup::TCheckMailbox {
    std::mutex Lock;
    HWND Page = nullptr;
    std::vector<std::unique_ptr<TFolderCheck>> Answers;

    void Deliver(std::unique_ptr<TFolderCheck> answer) {
        std::lock_guard<std::mutex> lock(Lock);
        if (!Page) return;
        Answers.push_back(std::move(answer));
        PostMessageW(Page, kFolderChecked, 0, 0);
    }
};

TInstallerPageSetup::~TInstallerPageSetup() {
    if (!mailbox_) return;
    std::lock_guard<std::mutex> lock(mailbox_->Lock);
    mailbox_->Page = nullptr;
    mailbox_->Answers.clear();
}

void TInstallerPageSetup::StartCheck(const std::wstring& text) {
    const uint64_t id = ++checkId_;
    checking_ = true;
    problem_.clear();
    if (!mailbox_) {
        mailbox_ = std::make_shared<TCheckMailbox>();
        mailbox_->Page = Handle();
    }
    UpdatePage();
    // The thread holds copies of all it uses, nothing of the page or the
    // installer: either may be gone when it ends.
    std::thread([mailbox = mailbox_, check = CheckFolder, prepare = Installer().DestinationPreparer(), text, id] {
        auto answer = std::make_unique<TFolderCheck>();
        answer->Id = id;
        try {
            answer->Problem = check(text);
            if (answer->Problem.empty()) {
                answer->Prepared = prepare(text);
                answer->Problem = answer->Prepared.Problem;
            }
        } catch (const kwz::Exception& e) {
            answer->Problem = e.Message();
        } catch (const std::exception& e) {
            answer->Problem = kwz::Utf8ToWide(e.what());
        }
        mailbox->Deliver(std::move(answer));
    }).detach();
}

LRESULT TInstallerPageSetup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kFolderChecked) return TInstallerPage::HandleMessage(message, wParam, lParam);
    TakeAnswers();
    return 0;
}

void TInstallerPageSetup::TakeAnswers() {
    if (!mailbox_) return;
    std::vector<std::unique_ptr<TFolderCheck>> answers;
    {
        std::lock_guard<std::mutex> lock(mailbox_->Lock);
        answers.swap(mailbox_->Answers);
    }
    for (const auto& answer : answers)
        if (answer->Id == checkId_ && checking_) CheckDone(*answer);
}

void TInstallerPageSetup::CheckDone(const TFolderCheck& answer) {
    checking_ = false;
    const bool fromEdit = updatingFromEdit_;
    updatingFromEdit_ = true;  // the edit keeps what was typed
    problem_ = answer.Problem;
    if (problem_.empty() && answer.Prepared.Path != Installer().DestPath()) {
        try {
            Installer().SetPreparedDestPath(answer.Prepared);
        } catch (const EInstallerDestinationError& e) {
            problem_ = e.Message();
        }
    }
    UpdatePage();
    updatingFromEdit_ = fromEdit;
}

void TInstallerPageSetup::UpdatePage() {
    TInstaller& installer = Installer();
    TInstallerProductInfo& product = installer.ProductInfo();
    RequestNavigationUpdate();
    if (!updatingFromEdit_) {
        PathEdit->SetEditText(installer.DestPath());
        problem_.clear();
    }
    const bool update = installer.HasFlag(ifUpdate);
    CB1->SetChecked(update);
    CB1->SetVisible(product.CanUpdate());
    CB4->SetChecked(!installer.HasFlag(ifNoBackup));
    CB4->SetVisible(update);

    // An update keeps the mode of the installation it updates.
    const bool portable = update ? product.IsPortable() : installer.HasFlag(ifPortable) && !installer.IsDestInProgramFiles();
    CB3->SetChecked(portable);
    CB2->SetChecked(!portable);
    CB3->SetEnabled(!update);
    CB2->SetEnabled(!update);

    warnings_.clear();
    if (!problem_.empty()) {
        // The warnings describe the last folder that was accepted, not the
        // one the edit holds: only the reason for refusing it is shown.
        AddWarning(problem_);
    } else {
        if (update) AddWarning(GetText(L"W1"));
        if (AnotherCopyInstalled()) AddWarning(GetText(L"W3"));
    }
    Realign();
}

bool TInstallerPageSetup::AnotherCopyInstalled() const {
    TInstaller& installer = Installer();
    if (installer.HasFlag(ifUpdate)) return false;
    if (installer.ProductInfo().GetInstalledVersion() > 0) return true;
    if (installer.HasFlag(ifPortable)) return false;
    std::wstring path;
    return TProductInfoYAVO::FindInstalledPath(path);
}

void TInstallerPageSetup::AddWarning(const std::wstring& text) {
    auto label = std::make_unique<kwz::TKWZValidationLabel>(this);
    kwz::TKWZFontSpec font = label->Font();
    font.Bold = true;
    label->SetFont(font);
    label->SetCaption(text);
    // The page's area for aligned controls: 40 from the sides, 20 from the
    // bottom.
    label->SetAlign(kwz::TKWZAlign::Bottom, kwz::TKWZMargins{40, 4, 40, 20});
    warnings_.push_back(std::move(label));
}

std::vector<std::wstring> TInstallerPageSetup::Warnings() const {
    std::vector<std::wstring> texts;
    for (const auto& label : warnings_) texts.push_back(label->Caption());
    return texts;
}

void TInstallerPageSetup::EditChanged() {
    if (!updatingFromEdit_) return;
    const std::wstring text = PathEdit->EditText();
    // An answer still awaited is for a text typed earlier.
    ++checkId_;
    checking_ = false;
    problem_.clear();
    if (!text.empty() && !IsFullPath(text)) problem_ = kwz::LocalText(refusals::kNotFullPath, {text});
    if (text.empty() || !problem_.empty())
        UpdatePage();
    else
        StartCheck(text);
    updatingFromEdit_ = false;
}

void TInstallerPageSetup::SetDestination(const std::wstring& path) {
    if (path != Installer().DestPath()) {
        try {
            Installer().SetDestPath(path);
        } catch (const EInstallerDestinationError& e) {
            Refuse(path, e.Message());
            return;
        }
    }
    UpdatePage();
}

void TInstallerPageSetup::Refuse(const std::wstring& path, const std::wstring& reason) {
    // The edit shows the refused folder beside the reason, as if typed.
    const bool fromEdit = updatingFromEdit_;
    updatingFromEdit_ = true;
    PathEdit->SetEditText(path);
    problem_ = reason;
    UpdatePage();
    updatingFromEdit_ = fromEdit;
}

void TInstallerPageSetup::Browse() {
    kwz::TKWZFolderBrowserParams params;
    params.Owner = GetAncestor(Handle(), GA_ROOT);  // the wizard's window
    params.InitialFolder = Installer().DestPath();
    params.Prompt = Resources().Text(keys::kBrowsePrompt);
    params.NewFolder = Resources().Text(keys::kNewFolder);
    params.Ok = Resources().Text(keys::kOk);
    params.Cancel = Resources().Text(keys::kCancel);
    const std::optional<std::wstring> chosen = BrowseForFolder(params);
    if (!chosen) return;
    const std::wstring folder = kwz::IncludeTrailingBackslash(*chosen);
    const std::wstring name = Installer().ProductInfo().GetName();
    // A folder named like the product is the destination itself; any other
    // gets the product's folder inside it.
    if (kwz::SameText(kwz::ExtractFileName(kwz::ExcludeTrailingBackslash(folder)), name))
        SetDestination(folder);
    else
        SetDestination(folder + name);
}

void TInstallerPageSetup::OptionsChanged() {
    TInstaller& installer = Installer();
    installer.SetFlag(ifNoBackup, !CB4->Checked());
    installer.SetFlag(ifUpdate, CB1->Checked());
    UpdatePage();
}

void TInstallerPageSetup::ModeChanged() {
    TInstaller& installer = Installer();
    TInstallerProductInfo& product = installer.ProductInfo();
    const bool portable = CB3->Checked();
    std::wstring moveTo;
    if (portable && installer.IsDestInProgramFiles())
        moveTo = product.GetDefaultPortablePath();
    else if (!portable && kwz::SameText(installer.DestPath(), product.GetDefaultPortablePath()))
        moveTo = product.GetDefaultPath();
    if (!moveTo.empty()) {
        try {
            installer.SetDestPath(moveTo);
        } catch (const EInstallerDestinationError& e) {
            installer.SetFlag(ifPortable, portable);
            Refuse(moveTo, e.Message());
            return;
        }
    }
    installer.SetFlag(ifPortable, portable);
    UpdatePage();
}
