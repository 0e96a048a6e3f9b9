// The product information of the YAVO player.
#pragma once

#include "core/product_info.h"

// Knows nothing installed yet: every destination is a fresh installation.
class TProductInfoYAVO : public TInstallerProductInfo {
public:
    bool CanUpdate() override { return false; }
    bool IsPortable() override { return false; }
    int32_t GetInstalledVersion() override { return 0; }
    void Reload() override {}
    void PopulateActions(const TClassCallback<TInstallerAction>&) override {}
    void PopulatePages(const TClassCallback<TInstallerCustomPage>&) override {}
};

// Makes TProductInfoYAVO the program's product information.
void RegisterProductYAVO();
