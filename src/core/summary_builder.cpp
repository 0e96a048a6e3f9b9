#include "core/summary_builder.h"

#include "core/installer.h"
#include "core/installer_resources.h"

namespace {

// The language texts that the actions list are mostly the captions of the
// pages' controls, whose ampersands mark mnemonics; the summary is plain text,
// so the marks go ("&&" stands for an ampersand itself).
std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

std::wstring SummaryText(const std::wstring& section, const std::wstring& key) {
    return WithoutMnemonics(CurrentInstaller->Resources().GetText(section, key));
}

}  // namespace

void TInstallerSummaryBuilder::SetHeadingText(const std::wstring& section, const std::wstring& key) {
    SetHeading(SummaryText(section, key));
}

void TInstallerSummaryBuilder::AddItem(const std::wstring& text) {
    if (!PendingHeading.empty()) {
        if (!Buffer.empty()) Buffer += L"\r\n";
        Buffer += PendingHeading + L"\r\n";
        PendingHeading.clear();
    }
    Buffer += L"    " + text + L"\r\n";
}

void TInstallerSummaryBuilder::AddItemText(const std::wstring& section, const std::wstring& key) {
    AddItem(SummaryText(section, key));
}
