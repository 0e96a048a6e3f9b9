/*
 * Reads the installation script's XML into entry groups and "name=value" settings lines, and
 * expands the path variables in texts. LoadFromStream passes each group element under "product"
 * (and the licence under "setup") to a group's Load, which creates entries through Add. GetSetting
 * searches the lines from the end, so a later line wins. ExpandVariables first turns backslash-n
 * into CR LF, then replaces each variable with the value its IInstallerVariables source gives.
 */
#include "core/package/installer_script.h"

#include "lib/path_parts.h"
#include "lib/strings.h"

using kwz::SameXMLName;
using kwz::TKWZXMLNode;

std::wstring TInstallerScriptFile::GetDisplayName() const {
    if (!Text.empty()) return Text;
    return kwz::ExtractFileName(Name);
}

bool TInstallerScriptFile::MatchesFamily(std::wstring_view family) const {
    return LangFamily.empty() || kwz::SameText(LangFamily, family);
}

void TInstallerScriptGroup::Load(const TKWZXMLNode& node) {
    for (const auto& child : node.Children()) LoadEntry(child);
    // The short form needs no child elements at all: a group whose children include no "File"
    // yields no entries, and its text is ignored.
    if (node.Children().empty() && !node.Text().empty()) Add().Name = node.Text();
}

void TInstallerScriptGroup::LoadEntry(const TKWZXMLNode& node) {
    if (!SameXMLName(node.Name(), L"File")) return;
    TInstallerScriptFile& entry = Add();
    entry.Text = node.Text();
    entry.Name = node.Attribute(L"name");
    entry.LangFamily = node.Attribute(L"lang-family");
}

std::unique_ptr<TInstallerScriptGroup> TInstallerScriptGroup::Create() const {
    return std::make_unique<TInstallerScriptGroup>();
}

TInstallerScriptFile& TInstallerScriptGroup::Add() {
    // Each entry is on the heap, so references returned earlier stay valid when the vector grows.
    items_.push_back(std::make_unique<TInstallerScriptFile>());
    return *items_.back();
}

bool TInstallerScriptGroup::FindByFamily(std::wstring_view family, const TInstallerScriptFile*& entry) const {
    for (const auto& item : items_) {
        if (item->MatchesFamily(family)) {
            entry = item.get();
            return true;
        }
    }
    entry = nullptr;
    return false;
}

void TInstallerScript::LoadFromStream(kwz::TStream& stream, const std::wstring& sourceName) {
    kwz::TKWZXMLDocument doc;
    doc.LoadFromStream(stream, sourceName);
    // Loading appends to the groups and to Settings rather than replacing them; an empty document
    // changes nothing.
    if (doc.Nodes().empty()) return;
    const TKWZXMLNode& root = doc.Nodes().front();

    if (const TKWZXMLNode* setup = root.FindChild(L"setup"))
        if (const TKWZXMLNode* license = setup->FindChild(L"license")) License.Load(*license);

    const TKWZXMLNode* product = root.FindChild(L"product");
    if (product == nullptr) return;
    // Elements with other names are skipped; a repeated group element appends to the same group.
    for (const auto& child : product->Children()) {
        const std::wstring& name = child.Name();
        if (SameXMLName(name, L"Components")) Components.Load(child);
        else if (SameXMLName(name, L"Actions")) Actions.Load(child);
        else if (SameXMLName(name, L"Settings")) LoadSettings(child);
        else if (SameXMLName(name, L"Shortcuts")) Shortcuts.Load(child);
    }
}

void TInstallerScript::LoadSettings(const TKWZXMLNode& node) {
    Settings.reserve(Settings.size() + node.Children().size());
    for (const auto& child : node.Children())
        Settings.push_back(child.Attribute(L"name") + L"=" + child.Attribute(L"value"));
}

std::wstring TInstallerScript::GetSetting(std::wstring_view name) const {
    const std::wstring prefix = std::wstring(name) + L"=";
    for (auto it = Settings.rbegin(); it != Settings.rend(); ++it)
        if (kwz::StartsText(prefix, *it)) return it->substr(it->find(L'=') + 1);
    return {};
}

std::wstring ReplaceAll(const std::wstring& text, std::wstring_view what, std::wstring_view by) {
    // An empty pattern would match at every position without advancing, so the text is returned
    // unchanged.
    if (what.empty()) return text;
    std::wstring out;
    size_t from = 0;
    // The search resumes behind each match: with what "aa" and text "aaa" only the first two
    // characters are replaced.
    for (size_t at; (at = text.find(what, from)) != std::wstring::npos; from = at + what.size()) {
        out.append(text, from, at - from);
        out.append(by);
    }
    out.append(text, from, std::wstring::npos);
    return out;
}

std::wstring ExpandVariables(const std::wstring& text, IInstallerVariables& values) {
    return ExpandPathVariables(ReplaceAll(text, L"\\n", L"\r\n"), values);
}

std::wstring ExpandPathVariables(const std::wstring& text, IInstallerVariables& values) {
    std::wstring s = ReplaceAll(text, L"$DEST", values.DestPath());
    // The temporary folder is asked for only where it is used: when the
    // system cannot tell it, only the texts that name it fail.
    if (s.find(L"$TEMP") != std::wstring::npos) s = ReplaceAll(s, L"$TEMP", values.TempFolder());
    s = ReplaceAll(s, L"$LINK", values.HomePage());
    s = ReplaceAll(s, L"$NAME", values.ProductName());
    s = ReplaceAll(s, L"$VERSION", values.FullVersion());
    s = ReplaceAll(s, L"$DESKTOP", values.DesktopFolder());
    s = ReplaceAll(s, L"$STARTMENU", values.StartMenuFolder());
    return ReplaceAll(s, L"$PROGRAMS", values.ProgramFilesFolder());
}
