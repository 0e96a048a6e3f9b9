// The plain-text summary of a run: headings and indented items, where a
// heading is written only when an item follows it.
#pragma once

#include <string>

#include "core/language_keys.h"

class TInstallerSummaryBuilder {
public:
    void SetHeading(const std::wstring& text) { PendingHeading = text; }
    // The Text forms take the language text of the key without the marks of
    // its mnemonic (most are the captions of the pages' controls).
    void SetHeadingText(const std::wstring& section, const std::wstring& key);
    void SetHeadingText(const TLanguageKey& key) { SetHeadingText(key.Section, key.Key); }
    void AddItem(const std::wstring& text);
    void AddItemText(const std::wstring& section, const std::wstring& key);
    void AddItemText(const TLanguageKey& key) { AddItemText(key.Section, key.Key); }
    const std::wstring& ToString() const { return Buffer; }

private:
    std::wstring Buffer;
    std::wstring PendingHeading;
};
