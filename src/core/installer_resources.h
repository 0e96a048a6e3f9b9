// The installer's resources: the two packages, the installation script, the
// language texts, images and lists stored in the packages, and the system
// folders that the path variables stand for.
#pragma once

// The Windows headers rename LoadImage (to LoadImageW); including them here
// makes every user of this class see the same name.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/package/installer_script.h"
#include "core/language_keys.h"
#include "lib/ini_file.h"
#include "lib/local_text.h"
#include "lib/streams.h"
#include "lib/string_list.h"

// Declared only: include "core/package/package_reader.h",
// "core/package/language_list.h" or "lib/win/image.h" to use them.
class TSetupPackageReader;
namespace kwz {
class TKWZImage;
struct TKWZLanguageInfo;
}  // namespace kwz
using TInstallerLanguageInfo = kwz::TKWZLanguageInfo;

class TInstallerResources {
public:
    // The folders behind "$DESKTOP", "$PROGRAMS" and "$STARTMENU", each with a
    // trailing backslash.
    struct TFolders {
        std::wstring Desktop;          // all users' desktop
        std::wstring ProgramFiles;     // the program files folder
        std::wstring ProgramFilesX86;  // ProgramFiles with " (x86)" added to its last part
        std::wstring StartMenu;        // all users' start-menu programs
    };
    // The shell's folders (CSIDL 25, 38 and 23); one the shell cannot tell is
    // the temporary folder.
    static TFolders SystemFolders();
    // The folder set with ProgramFilesX86 derived from ProgramFiles.
    static TFolders MakeFolders(std::wstring desktop, std::wstring programFiles, std::wstring startMenu);

    // The resources of the running executable: the setup package from its
    // RCDATA resource "SETUP"; the product package from "PRODUCT", decoded
    // in the background (file lookups that need it wait for it), or, when
    // the executable is named "Uninstall.exe", from the ".dat" file of the
    // same name beside it.
    static std::unique_ptr<TInstallerResources> FromExecutable();

    // Texts for the time before an installer exists (a log that cannot be
    // written, missing administrator rights): at its first use the lookup
    // reads the setup package that openSetupPackage gives, and answers as
    // LanguageText does before the language is chosen. A run that shows none
    // of these texts never opens the package; one that cannot be read answers
    // nothing, so the texts are English.
    static kwz::TTextLookup EarlyTextLookup(std::function<std::unique_ptr<TSetupPackageReader>()> openSetupPackage);
    // The same for the running executable's setup package (resource "SETUP").
    static kwz::TTextLookup ExecutableEarlyTextLookup();

    // What the product package is: the executable's own, or the data package
    // beside an uninstaller, which comes from outside the executable and
    // serves nothing but "Uninstall.ini".
    enum class TProductPackageKind { Executable, UninstallData };

    // Takes both packages, parses "Install.xml" (product package first) and
    // lists the setup package's language files in natural order. Raises the
    // "Cannot locate" error when the script is missing and the reader's error
    // when it is malformed. A data package must hold "Uninstall.ini" in the
    // form the installation writes, or it is refused as damaged
    // (ESetupPackageReadError) before anything else happens.
    TInstallerResources(std::unique_ptr<TSetupPackageReader> setupPackage,
                        std::unique_ptr<TSetupPackageReader> productPackage, TFolders folders = SystemFolders(),
                        TProductPackageKind productKind = TProductPackageKind::Executable);
    // Resources without packages (every file lookup fails, InitializeLanguages
    // leaves the texts empty) and with an empty script; the folders are the
    // system's. A base for test doubles.
    TInstallerResources();
    virtual ~TInstallerResources();
    TInstallerResources(const TInstallerResources&) = delete;
    TInstallerResources& operator=(const TInstallerResources&) = delete;

    // Chooses the language file among Languages: the language dialog, which
    // the entry point hands to InitializeLanguages.
    using TLanguageChooser = std::function<std::wstring(TInstallerResources&)>;

    // A new memory stream with the file's bytes, positioned at 0: from the
    // product package, else from the setup package (names ignore case). A
    // data package is asked for "Uninstall.ini" only: the script, the texts
    // and the artwork always come from the executable.
    // Raises EInstallerInstallError "Cannot locate "<name>" file in setup
    // archive".
    std::unique_ptr<kwz::TMemoryStream> GetFile(const std::wstring& fileName);
    // The same file's bytes where they lie in the package's memory, without a
    // copy: valid as long as these resources.
    struct TFileBytes {
        const uint8_t* Data = nullptr;
        size_t Size = 0;
    };
    TFileBytes LocateFile(const std::wstring& fileName) const;
    // Whether GetFile finds the file (optional files, such as the artwork
    // drawn for higher DPIs).
    bool HasFile(const std::wstring& fileName) const;
    // The file decoded as an image (PNG and the other formats the system's
    // imaging component reads).
    std::unique_ptr<kwz::TKWZImage> LoadImage(const std::wstring& fileName);
    // The file as a list of lines, encoding by byte-order mark.
    std::unique_ptr<kwz::TKWZStringList> LoadStringList(const std::wstring& fileName);
    // Loads "English.lng", lets choose pick the language file (without a
    // chooser the preselection is the choice; an empty answer is
    // "English.lng"), merges the chosen file over English and sets
    // LanguageName.
    virtual void InitializeLanguages(const TLanguageChooser& choose = nullptr);
    // The text of the key, backslash-n and path variables expanded, read
    // anew at every call; empty when neither language has it. A text longer
    // than 8192 characters is cut there and ends in "...".
    virtual std::wstring GetText(const std::wstring& section, const std::wstring& key);
    // GetText of a key the code names (core/language_keys.h).
    std::wstring Text(const TLanguageKey& key) { return GetText(key.Section, key.Key); }
    // The text of the key for a message that may be raised at any time and
    // on any thread: the chosen language's (over English) once
    // InitializeLanguages has run, before that the language it would
    // preselect over English; backslash-n is a line break, path variables
    // are not replaced. Empty when no language file has it.
    std::wstring LanguageText(const std::wstring& section, const std::wstring& key);
    // "Family" of section "File" of the texts; "EN" when absent.
    std::wstring LanguageFamily() const;
    // The licence file of the language family (else of "EN"); nullptr when
    // the script names none.
    std::unique_ptr<kwz::TMemoryStream> LicenseStream();
    // Path variables replaced, then the path cleaned (see CleanPath). A
    // backslash followed by "n" stays a separator.
    virtual std::wstring ExpandPath(const std::wstring& path);
    // Backslash-n and the path variables replaced with the installer's
    // current values.
    std::wstring ExpandText(const std::wstring& text);
    // Only the path variables replaced: for a command line, which is neither
    // a text (a backslash-n in it is a separator) nor a path to be cleaned.
    std::wstring ExpandCommand(const std::wstring& command);

    // The dialog's list of languages and its default choice: the entry of
    // Languages to preselect, "English.lng" when the list is empty.
    std::vector<TInstallerLanguageInfo> LanguageList();
    std::wstring PreselectedLanguageFile();

    // Whether the product package holds a file of that name.
    virtual bool ProductPackageContains(const std::wstring& name);
    // Returns once the product package is decoded and verified (the
    // executable's own is decoded in the background while the program
    // starts); raises the package's error when it is damaged.
    void WaitForProductPackage();
    // The names of the script's Actions entries, in script order.
    virtual std::vector<std::wstring> ActionNames();
    // A setting of the script; empty when missing.
    virtual std::wstring GetSetting(const std::wstring& name);

    kwz::TKWZIniFile& Texts() { return *texts_; }
    const std::wstring& LanguageName() const { return languageName_; }
    const std::vector<std::wstring>& Languages() const { return languages_; }
    // nullptr for resources without packages.
    TSetupPackageReader* ProductPackage() { return productPackage_.get(); }
    TSetupPackageReader* SetupPackage() { return setupPackage_.get(); }
    const std::wstring& DesktopFolder() const { return folders_.Desktop; }
    const std::wstring& ProgramFilesFolder() const { return folders_.ProgramFiles; }
    const std::wstring& ProgramFilesX86Folder() const { return folders_.ProgramFilesX86; }
    const std::wstring& StartMenuFolder() const { return folders_.StartMenu; }
    TInstallerScript& Script() { return *script_; }

private:
    void CheckUninstallData() const;
    void LoadScript();
    void ListLanguages();
    // The package a file is looked up in first; nullptr when there is none.
    TSetupPackageReader* FirstPackageFor(const std::wstring& fileName) const;

    std::unique_ptr<kwz::TKWZIniFile> texts_;
    // The preselected language over English, read when a message needs a
    // text before the language is chosen.
    std::unique_ptr<kwz::TKWZIniFile> earlyTexts_;
    std::wstring languageName_;
    std::vector<std::wstring> languages_;
    std::unique_ptr<TSetupPackageReader> productPackage_;
    std::unique_ptr<TSetupPackageReader> setupPackage_;
    TFolders folders_;
    std::unique_ptr<TInstallerScript> script_;
    TProductPackageKind productKind_ = TProductPackageKind::Executable;
};
