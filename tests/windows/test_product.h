// A product for tests: nothing installed anywhere, no actions, no pages.
// Tests derive from it and override what they exercise.
#pragma once

#include "core/product_info.h"

class TTestProductInfo : public TInstallerProductInfo {
public:
    bool CanUpdate() override { return false; }
    bool IsPortable() override { return false; }
    int32_t GetInstalledVersion() override { return 0; }
    std::wstring GetDefaultPath() override { return L"C:\\Apps\\YAVO\\"; }
    void Reload() override {}
    void PopulateActions(const TClassCallback<TInstallerAction>&) override {}
    void PopulatePages(const TClassCallback<TInstallerCustomPage>&) override {}
};
