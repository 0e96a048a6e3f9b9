// All pages of a run, in wizard order, owned; the rules that find the page
// before and after a page.
#pragma once

#include <memory>
#include <vector>

#include "core/class_ref.h"
#include "ui/custom_page.h"

using TInstallerPageRef = TClassRef<TInstallerCustomPage>;

class TInstallerPageList {
public:
    // Creates a page of the class, names it after the class, appends it.
    TInstallerCustomPage& AddPage(const TInstallerPageRef& pageClass);
    // Appends a page made elsewhere (tests), named as given.
    TInstallerCustomPage& Append(std::unique_ptr<TInstallerCustomPage> page, const std::wstring& className);

    int Count() const { return static_cast<int>(pages_.size()); }
    TInstallerCustomPage* Item(int index) const;
    int IndexOf(const TInstallerCustomPage* page) const;

    // First and Last do not consult availability.
    TInstallerCustomPage* First() const { return Item(0); }
    TInstallerCustomPage* Last() const { return Item(Count() - 1); }
    // The nearest available page after (before) the page, or null.
    TInstallerCustomPage* FindNext(const TInstallerCustomPage* page) const;
    TInstallerCustomPage* FindPrevious(const TInstallerCustomPage* page) const;
    bool HasNext(TInstallerCustomPage* page) const;
    bool HasPrevious(TInstallerCustomPage* page) const;

private:
    std::vector<std::unique_ptr<TInstallerCustomPage>> pages_;
};
