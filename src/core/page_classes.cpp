/*
 * Keeps page classes in one function-local list, in registration order. Registration skips empty
 * references, null names and names already present ignoring case, so a lookup finds the first
 * class registered under a name.
 */
#include "core/page_classes.h"

#include <vector>

#include "lib/strings.h"

namespace {

std::vector<TInstallerPageClass>& Classes() {
    static std::vector<TInstallerPageClass> classes;
    return classes;
}

}  // namespace

void RegisterPageClass(const TInstallerPageClass& pageClass) {
    if (!pageClass || pageClass.ClassName == nullptr || FindPageClass(pageClass.ClassName)) return;
    Classes().push_back(pageClass);
}

TInstallerPageClass FindPageClass(const std::wstring& className) {
    for (const auto& pageClass : Classes())
        if (kwz::SameText(pageClass.ClassName, className)) return pageClass;
    return TInstallerPageClass{};
}
