#include "lib/ui/link_opener.h"

#include "lib/win/process.h"

namespace kwz {

namespace {

std::function<void(const std::wstring&)>& Opener() {
    static std::function<void(const std::wstring&)> opener;
    return opener;
}

}  // namespace

void OpenLink(const std::wstring& target) {
    if (Opener()) {
        const auto opener = Opener();  // a copy: the opener may replace itself
        opener(target);
        return;
    }
    TShellStart start;
    start.Verb = L"open";
    start.File = target;
    DWORD error = 0;
    (void)ShellStartProcess(start, error);  // a link that does not open leaves nothing to report
}

void SetLinkOpener(std::function<void(const std::wstring&)> opener) { Opener() = std::move(opener); }

}  // namespace kwz
