// The product information: everything the core asks of the product it installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/class_ref.h"

class TInstallerAction;
class TInstallerCustomPage;

// What a product reads from a destination folder when it becomes the
// destination (its configuration file, say), read ahead on another thread;
// each product knows its own kind.
class TInstallerDestinationProbe {
public:
    virtual ~TInstallerDestinationProbe() = default;
};
// Reads a folder (a canonical full path) for the product; callable on any
// thread, it uses nothing but copies it holds. nullptr reads nothing.
using TInstallerDestinationReader =
    std::function<std::shared_ptr<const TInstallerDestinationProbe>(const std::wstring& dest)>;

using TInstallerActionClass = TClassRef<TInstallerAction>;
using TInstallerPageClass = TClassRef<TInstallerCustomPage>;

class TInstallerProductInfo {
public:
    TInstallerProductInfo() = default;
    virtual ~TInstallerProductInfo() = default;
    TInstallerProductInfo(const TInstallerProductInfo&) = delete;
    TInstallerProductInfo& operator=(const TInstallerProductInfo&) = delete;

    virtual std::wstring GetDefaultPath();
    virtual std::wstring GetDefaultPortablePath();
    virtual std::wstring GetHomePage();
    virtual bool CanUpdate() = 0;
    virtual bool IsPortable() = 0;
    virtual int32_t GetInstalledVersion() = 0;
    // Setting "ProductName"; an empty one raises EInstallerGeneralError,
    // saying that the setup program is damaged.
    virtual std::wstring GetName();
    virtual std::wstring GetPublisher();
    virtual std::wstring GetVersion();
    virtual int32_t GetVersionId();
    virtual std::wstring GetFullVersion();
    virtual void Reload() = 0;
    // The reader of what Reload reads from a folder, so that the wizard can
    // read a typed folder off its thread; none by default (Reload reads).
    virtual TInstallerDestinationReader DestinationReader() { return nullptr; }
    // Reload from what the reader read at DestPath, without touching the
    // disk. By default Reload.
    virtual void ReloadFrom(const TInstallerDestinationProbe& probe) {
        (void)probe;
        Reload();
    }
    virtual void PopulateActions(const TClassCallback<TInstallerAction>& callback) = 0;
    virtual void PopulatePages(const TClassCallback<TInstallerCustomPage>& callback) = 0;
    // Full paths of the product's files in the installation at DestPath that
    // its uninstaller does not record (its configuration); none by default.
    virtual std::vector<std::wstring> GetUnrecordedFiles() { return {}; }

    std::wstring GetVersionNo();
    std::wstring GetInstalledVersionText();
    // The program files folder followed by GetName, with trailing backslash:
    // the base default folder, and where the wizard starts when the folder of
    // an installed copy cannot be used.
    std::wstring GetStandardPath();
};

// Text form of a version id: 5109 -> "5.10", 0 -> "0.00".
std::wstring VersionIdToText(int32_t id);

// The class of the product information; set by the product adaptation when the
// program starts. The installer refuses to run while it is empty.
using TInstallerProductInfoClass = TClassRef<TInstallerProductInfo>;
extern TInstallerProductInfoClass ProductInfoClass;
