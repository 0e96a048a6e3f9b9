// The contract of a wizard page: what the window asks a page when it steps
// through the pages, and the texts it paints in the header for it.
#pragma once

#include <string>

#include "lib/ui/custom_control.h"

// How the window names its Next button for the page that follows.
enum class TInstallerPageRole { Other, Install, Uninstall };

class TInstallerCustomPage : public kwz::TKWZCustomControl {
public:
    // How much of this page's step of the step strip is filled (0..100).
    virtual int GetProgress() { return 0; }
    // Whether Back may leave this page, and Next leave it forwards.
    virtual bool CanGoBack() { return true; }
    virtual bool CanGoNext() { return true; }
    // An unavailable page is skipped in both directions.
    virtual bool IsAvailable() { return true; }
    // Runs each time the page becomes the current page, before it is shown.
    virtual void Prepare() {}
    // Runs after the page has been shown.
    virtual void Shown() {}

    virtual TInstallerPageRole Role() const { return TInstallerPageRole::Other; }
    // A full-screen page covers the header and the strip.
    virtual bool IsFullScreen() const { return false; }

    std::wstring Title;        // painted by the window in the header
    std::wstring Description;  // under the title

    // A property page named by its title and described by its description,
    // which the window paints where screen readers cannot see them.
    kwz::TKWZAccessibleInfo AccessibleInfo() const override;

    // Asks every listener of the run (the window included) to evaluate the
    // navigation buttons again.
    static void RequestNavigationUpdate();

protected:
    // Created hidden and without a parent; the page list names it after its
    // class (less "TInstaller": "PageWelcome"), the section of the language
    // file that holds its texts.
    TInstallerCustomPage();
    // Runs once the page is constructed and named, before the page list
    // takes it: pages apply their texts here.
    virtual void Constructed() {}

private:
    friend class TInstallerPageList;
};
