// TKWZCustomLanguageDialog: the small modal window that asks for the
// language before anything else is shown. Its list holds one item per
// language file that a descendant names in EnumLangs (name, icon, language
// identifier, and a tag: the file's index in the descendant's list), ordered
// by name; the language of the user's interface is chosen first, else US
// English, else the first. The window cannot be closed but through OK.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "lib/ini_file.h"
#include "lib/language_info.h"
#include "lib/ui/button.h"
#include "lib/ui/form.h"
#include "lib/ui/image_combo_box.h"

namespace kwz {

class TKWZCustomLanguageDialog : public TKWZForm {
public:
    TKWZCustomLanguageDialog();
    ~TKWZCustomLanguageDialog() override;

    // Fills the list from EnumLangs and makes the first choice; runs once,
    // after construction (EnumLangs is the descendant's).
    void Populate();
    // The tag of the selected item; -1 when none is selected.
    int Selection() const;
    // Shows the dialog and returns once OK closed it (IDOK), or when the
    // application is quitting (IDCANCEL).
    int ShowModal();

    TKWZImageComboBox& List() { return list_; }
    TKWZButton& OkButton() { return ok_; }
    // The entries as listed, with the tag in Index.
    const std::vector<TKWZLanguageInfo>& Items() const { return items_; }

    // The language of the user's interface; tests replace it.
    static std::function<int()> UserInterfaceLanguage;

protected:
    using TAddLanguage = std::function<void(size_t tag)>;
    // For each language file: its content loaded into reader, then add with
    // the file's tag. Files that cannot be read are left out.
    virtual void EnumLangs(TKWZIniFile& reader, const TAddLanguage& add) = 0;
    bool CloseQuery() override { return closing_; }

private:
    void Accept();

    TKWZImageComboBox list_{this};
    TKWZButton ok_{this};
    std::vector<TKWZLanguageInfo> items_;
    bool closing_ = false;
    bool done_ = false;
};

}  // namespace kwz
