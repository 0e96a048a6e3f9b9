// The user's choices: an in-memory INI document of booleans.
#pragma once

#include <map>
#include <string>

#include "lib/strings.h"

// Minimal in-memory store until the INI class is in place.
class TInstallerOptions {
public:
    bool ReadBool(const std::wstring& section, const std::wstring& key, bool def) const {
        auto it = values_.find(kwz::UpperCase(section) + L"\n" + kwz::UpperCase(key));
        return it == values_.end() ? def : it->second;
    }
    void WriteBool(const std::wstring& section, const std::wstring& key, bool value) {
        values_[kwz::UpperCase(section) + L"\n" + kwz::UpperCase(key)] = value;
    }

private:
    std::map<std::wstring, bool> values_;
};
