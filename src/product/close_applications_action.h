// Closing the running windows of the player and its tools, of every version,
// before any of the product's files is touched.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/installer_action.h"

class TInstallerActionCloseApplications : public TInstallerAction {
public:
    // Asks every window of the table to close and waits for them, pass after
    // pass; raises EInstallerInstallError naming the window classes still
    // running when the bound is reached.
    void Execute() override;
    // Runs while the product package is still being decoded: the pass that
    // finds no window (the usual case) pauses meanwhile; a pass that finds
    // one waits for the package before asking it to close.
    bool NeedsVerifiedPackage() const override { return false; }

    // How long the action may take. A pass asks one window of each class to
    // close; every pass ends with the pause, which lets the closed programs
    // end and let go of their files.
    struct TBounds {
        int maxPasses;
        unsigned requestTimeoutMs;    // for one close request
        std::function<void()> pause;  // at the end of every pass
    };
    // 15 passes, 5 s per close request, 2 s pause (at most about 9 minutes
    // when every window hangs; a window that is hung is skipped at once).
    static TBounds DefaultBounds();
    // The bounds runs use; tests shorten them.
    static TBounds Bounds;

    // The top-level window classes of the player and its tools, in the order
    // they are asked.
    static const std::vector<std::wstring>& WindowClasses();
    // The passes: returns the classes that still have a window when the
    // bound is reached, empty when every window closed. beforeClosing (if
    // set) is called before each pass's first close request.
    static std::vector<std::wstring> CloseWindows(const TBounds& bounds,
                                                  const std::function<void()>& beforeClosing = {});
    // The error for windows that did not close.
    static std::wstring StillRunningMessage(const std::vector<std::wstring>& classes);
};
