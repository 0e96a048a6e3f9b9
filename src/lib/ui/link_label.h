// TKWZLinkLabel: a label that opens its URL (through the shell) when it is
// clicked, or on Enter or Space while it has the focus. Drawn in
// "LinkLabel.Colors.Text" unless given a colour; underlined while hot.
#pragma once

#include <functional>
#include <string>

#include "lib/ui/label.h"
#include "lib/ui/press_input.h"

namespace kwz {

class TKWZLinkLabel : public TKWZLabel {
public:
    explicit TKWZLinkLabel(TKWZWindow* parent);

    const std::wstring& Url() const { return url_; }
    void SetUrl(const std::wstring& url) { url_ = url; }
    // What opening does; by default the shell opens the URL.
    std::function<void(const std::wstring& url)> OnOpen;
    void Click() override;
    // A link, its address as the value; its default action opens it.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring url_;
    TKWZPressInput press_{*this, true};
};

}  // namespace kwz
