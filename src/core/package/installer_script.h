// The installation script "Install.xml": the product's settings, the files
// to extract, the licence texts, the shortcuts and the programs that may be
// started after the installation; and the path variables ("$DEST", "$NAME",
// ...) that texts and paths may contain.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/streams.h"
#include "lib/xml_document.h"

// One entry of a script group. What Name and Text mean depends on the group:
// Components (target path; file in the packages), License (file in the
// packages), Shortcuts (shortcut path; target), Actions (command line and
// choice key; text key of the finish page's check box).
class TInstallerScriptFile {
public:
    std::wstring Name;        // attribute "name"
    std::wstring Text;        // the element's text
    std::wstring LangFamily;  // attribute "lang-family"; empty: every family

    // Text when not empty, else the file-name part of Name (after the last
    // ':', '\' or '/').
    std::wstring GetDisplayName() const;
    // LangFamily is empty or equals family ignoring case.
    bool MatchesFamily(std::wstring_view family) const;
};

// An ordered list of entries, filled from one group element of the script.
class TInstallerScriptGroup {
public:
    TInstallerScriptGroup() = default;
    virtual ~TInstallerScriptGroup() = default;
    TInstallerScriptGroup(const TInstallerScriptGroup&) = delete;
    TInstallerScriptGroup& operator=(const TInstallerScriptGroup&) = delete;

    // Every child element through LoadEntry; a group element without child
    // elements whose text is not empty is the short form: one entry named by
    // that text.
    virtual void Load(const kwz::TKWZXMLNode& node);
    // A "File" element becomes an entry; other elements are skipped.
    virtual void LoadEntry(const kwz::TKWZXMLNode& node);
    // A new, empty group of the same class.
    virtual std::unique_ptr<TInstallerScriptGroup> Create() const;

    size_t Count() const { return items_.size(); }
    const TInstallerScriptFile& Items(size_t index) const { return *items_.at(index); }
    TInstallerScriptFile& Items(size_t index) { return *items_.at(index); }
    // Appends a new empty entry and returns it.
    TInstallerScriptFile& Add();
    // The first entry that matches the family; false when none does.
    bool FindByFamily(std::wstring_view family, const TInstallerScriptFile*& entry) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TInstallerScriptFile>> items_;
};

class TInstallerScript {
public:
    TInstallerScript() = default;
    virtual ~TInstallerScript() = default;
    TInstallerScript(const TInstallerScript&) = delete;
    TInstallerScript& operator=(const TInstallerScript&) = delete;

    TInstallerScriptGroup Actions;
    TInstallerScriptGroup Components;
    TInstallerScriptGroup License;
    std::vector<std::wstring> Settings;  // "name=value" lines
    TInstallerScriptGroup Shortcuts;

    // Parses the XML text of the stream (from its position). sourceName
    // names it in error messages. Raises kwz::EXMLError for malformed XML.
    void LoadFromStream(kwz::TStream& stream, const std::wstring& sourceName = L"Install.xml");
    // The value of the last Settings line whose name equals name ignoring
    // case; empty when there is none.
    std::wstring GetSetting(std::wstring_view name) const;

private:
    void LoadSettings(const kwz::TKWZXMLNode& node);
};

// The values behind the path variables. Each is asked for at every
// expansion; a failing source (no product name, say) fails the expansion.
class IInstallerVariables {
public:
    virtual ~IInstallerVariables() = default;
    virtual std::wstring DestPath() = 0;            // "$DEST": empty before it is set
    virtual std::wstring TempFolder() = 0;          // "$TEMP"
    virtual std::wstring HomePage() = 0;            // "$LINK"
    virtual std::wstring ProductName() = 0;         // "$NAME"
    virtual std::wstring FullVersion() = 0;         // "$VERSION"
    virtual std::wstring DesktopFolder() = 0;       // "$DESKTOP"
    virtual std::wstring StartMenuFolder() = 0;     // "$STARTMENU"
    virtual std::wstring ProgramFilesFolder() = 0;  // "$PROGRAMS"
};

// Replaces backslash-n by CR LF and then the path variables, in the order of
// IInstallerVariables. Each replacement is case-sensitive and covers every
// occurrence left to right; the text it inserts is seen by the later
// replacements only.
std::wstring ExpandVariables(const std::wstring& text, IInstallerVariables& values);
// The path variables only: for paths and command lines, where a backslash
// followed by "n" is a separator before a name (Plugins\normalize.dll), and
// a line break would make a name that no file can have.
std::wstring ExpandPathVariables(const std::wstring& text, IInstallerVariables& values);

// Replaces every occurrence of what, left to right without overlap; the
// inserted text is not scanned again.
std::wstring ReplaceAll(const std::wstring& text, std::wstring_view what, std::wstring_view by);
