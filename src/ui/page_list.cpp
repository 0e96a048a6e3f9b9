/*
 * Holds the pages in wizard order and answers navigation questions. FindNext and FindPrevious walk
 * from the page's index to the nearest page whose IsAvailable is true, and HasNext and HasPrevious
 * also require the page itself to allow the move.
 */
#include "ui/page_list.h"

#include "lib/exceptions.h"

TInstallerCustomPage& TInstallerPageList::AddPage(const TInstallerPageRef& pageClass) {
    if (!pageClass) throw kwz::EInvalidOperation(L"Page class is nil");
    return Append(pageClass.Create(), pageClass.ClassName != nullptr ? pageClass.ClassName : L"");
}

TInstallerCustomPage& TInstallerPageList::Append(std::unique_ptr<TInstallerCustomPage> page,
                                                 const std::wstring& className) {
    // "TInstallerPageWelcome" is named "PageWelcome".
    constexpr size_t prefixLength = 10;
    // A class name no longer than the prefix gives an empty name. The name must be set before
    // Constructed, because the page's texts are read from the section of that name.
    page->SetName(className.size() > prefixLength ? className.substr(prefixLength) : std::wstring());
    page->Constructed();
    pages_.push_back(std::move(page));
    return *pages_.back();
}

TInstallerCustomPage* TInstallerPageList::Item(int index) const {
    return index >= 0 && index < Count() ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

int TInstallerPageList::IndexOf(const TInstallerCustomPage* page) const {
    for (int i = 0; i < Count(); ++i)
        if (pages_[static_cast<size_t>(i)].get() == page) return i;
    return -1;
}

TInstallerCustomPage* TInstallerPageList::FindNext(const TInstallerCustomPage* page) const {
    // IndexOf gives -1 for a null page or one outside the list, so the search starts at index 0
    // and returns the first available page.
    for (int i = IndexOf(page) + 1; i < Count(); ++i)
        if (Item(i)->IsAvailable()) return Item(i);
    return nullptr;
}

TInstallerCustomPage* TInstallerPageList::FindPrevious(const TInstallerCustomPage* page) const {
    // A page outside the list has no page before it.
    const int index = IndexOf(page);
    for (int i = index - 1; i >= 0; --i)
        if (Item(i)->IsAvailable()) return Item(i);
    return nullptr;
}

bool TInstallerPageList::HasNext(TInstallerCustomPage* page) const {
    return page != nullptr && page->CanGoNext() && FindNext(page) != nullptr;
}

bool TInstallerPageList::HasPrevious(TInstallerCustomPage* page) const {
    return page != nullptr && page->CanGoBack() && FindPrevious(page) != nullptr;
}
