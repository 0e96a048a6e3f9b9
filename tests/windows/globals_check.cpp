// Every global the program lets tests replace is watched here: a test of this
// binary that leaves one changed fails (see globals_check.h).
#include "globals_check.h"

#include <sstream>
#include <string>

#include "core/active_x.h"
#include "core/installer.h"
#include "core/product_info.h"
#include "core/spawn_service.h"
#include "lib/strings.h"
#include "product/addons_action.h"
#include "product/close_applications_action.h"
#include "product/prepare_action.h"
#include "product/product_info_yavo.h"
#include "product/windows_version.h"
#include "product_run.h"
#include "ui/setup_page.h"

namespace {

using testing_support::DescribeFunction;

// Gives "none" when the class value tests false; otherwise the class name (or "?" when it has
// none) and the factory's address. A class put back reads the same as before, and one with another
// factory reads differently.
std::string DescribeClass(const TInstallerProductInfoClass& c) {
    if (!c) return "none";
    std::ostringstream out;
    out << kwz::WideToUtf8(c.ClassName ? c.ClassName : L"?") << " at " << reinterpret_cast<const void*>(c.Factory);
    return out.str();
}

// Folds all three fields into one string, such as "3 passes, 500 ms, pause …", so a change to any
// one of them shows up as a difference.
std::string DescribeBounds(const TInstallerActionCloseApplications::TBounds& b) {
    return std::to_string(b.maxPasses) + " passes, " + std::to_string(b.requestTimeoutMs) + " ms, pause " +
           DescribeFunction(b.pause);
}

// The describer captures the global by reference, so each call reads the value the global holds at
// that moment, not the value it had at Watch time. The referenced object must outlive the check;
// the statics watched here do.
template <class T>
testing_support::TGlobalsCheck::TDescriber Number(const T& value) {
    return [&value] { return std::to_string(value); };
}

// Captures the std::function by reference, like Number, so DescribeFunction sees whatever target
// the global holds when the describer runs.
template <class Signature>
testing_support::TGlobalsCheck::TDescriber Function(const std::function<Signature>& f) {
    return [&f] { return DescribeFunction(f); };
}

// The lambda runs once while this binary's globals are initialized, so the check is installed and
// every watch registered before the tests run.
const bool kWatching = [] {
    testing_support::TGlobalsCheck& check = testing_support::TGlobalsCheck::Install();
    // ProductInfoClass is a class value rather than a std::function or a number, so it gets its
    // own describer lambda that reads it afresh at each call.
    check.Watch("ProductInfoClass", [] { return DescribeClass(ProductInfoClass); });
    check.Watch("TInstaller::ResourcesFactory", Function(TInstaller::ResourcesFactory));
    check.Watch("TInstaller::ResourcesReady", Function(TInstaller::ResourcesReady));
    check.Watch("ProductWindowsVersion", Function(ProductWindowsVersion));
    check.Watch("TInstallerSpawnService::LaunchOverride", Function(TInstallerSpawnService::LaunchOverride));
    check.Watch("TInstallerSpawnService::ShellOpenOverride", Function(TInstallerSpawnService::ShellOpenOverride));
    check.Watch("TInstallerActiveX::WritableByUsers", Function(TInstallerActiveX::WritableByUsers));
    check.Watch("TInstallerActionAddonsInstall::Launch", Function(TInstallerActionAddonsInstall::Launch));
    check.Watch("TInstallerActionPrepare::ProtectedFolderReason",
                Function(TInstallerActionPrepare::ProtectedFolderReason));
    check.Watch("TInstallerActionPrepare::AccountsSource", Function(TInstallerActionPrepare::AccountsSource));
    check.Watch("TProductInfoYAVO::RunningPlayerFolder", Function(TProductInfoYAVO::RunningPlayerFolder));
    check.Watch("TProductInfoYAVO::FolderWritableByUsers", Function(TProductInfoYAVO::FolderWritableByUsers));
    check.Watch("TInstallerPageSetup::BrowseForFolder", Function(TInstallerPageSetup::BrowseForFolder));
    check.Watch("TInstallerPageSetup::CheckFolder", Function(TInstallerPageSetup::CheckFolder));
    // This one is a number, so it is described by its decimal text rather than through
    // DescribeFunction.
    check.Watch("TInstallerSpawnService::RequestTimeoutMs", Number(TInstallerSpawnService::RequestTimeoutMs));
    // Bounds is a struct; the lambda reads it at each call and compares all three fields as one
    // string.
    check.Watch("TInstallerActionCloseApplications::Bounds",
                [] { return DescribeBounds(TInstallerActionCloseApplications::Bounds); });
    // The test product's own answers.
    check.Watch("TVersionedProduct::InstalledVersion", Number(testing_support::TVersionedProduct::InstalledVersion));
    check.Watch("TVersionedProduct::Updatable", Number(testing_support::TVersionedProduct::Updatable));
    return true;
}();

}  // namespace
