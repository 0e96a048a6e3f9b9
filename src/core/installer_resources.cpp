/*
 * Loads and serves the installer's resources: a product package reader, a setup package reader,
 * the parsed installation script, the language texts and the system folders behind the path
 * variables. Every file lookup asks FirstPackageFor's package first and then the setup package,
 * and a data package beside "Uninstall.exe" answers for "Uninstall.ini" alone. The constructor
 * checks a data package, then loads the script, then lists the languages; InitializeLanguages
 * later merges the chosen language over English. Until then LanguageText serves lazily built early
 * texts. Texts are capped by CutLongText, and TInstallerVariables asks the current installer for
 * variable values at each expansion.
 */
#include "core/installer_resources.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>

#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/package/installer_paths.h"
#include "core/package/language_list.h"
#include "core/package/package_reader.h"
#include "core/package/uninstall_records.h"
#include "lib/path_parts.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/image.h"
#include "lib/win/shell_folders.h"

namespace {

const wchar_t* const kScriptName = L"Install.xml";
const wchar_t* const kEnglishFile = L"English.lng";
const wchar_t* const kUninstallList = L"Uninstall.ini";

// A folder the shell cannot report becomes the temporary folder, so none of the folder fields is
// left empty.
std::wstring FolderOrTemp(int csidl) {
    std::wstring folder = kwz::GetSpecialFolder(csidl);
    return folder.empty() ? kwz::GetTempFolder() : folder;
}

// The file name without folder and extension.
std::wstring BaseName(const std::wstring& name) {
    // Example: "C:\Lang\German.lng" gives "German"; "a.b.lng" gives "a.b", because only the last
    // dot counts; a name without a dot stays whole.
    std::wstring base = kwz::ExtractFileName(name);
    const size_t dot = base.rfind(L'.');
    return dot == std::wstring::npos ? base : base.substr(0, dot);
}

// The longest text shown. Labels, the summary and message boxes lay a text
// out whole; one of millions of characters from a language file would keep
// them busy for minutes, so a longer one is shown cut, with "..." at the end.
constexpr size_t kMaxTextLength = 8192;

// Example: a 10000-character text keeps indices 0..8191 and gains "...", 8195 in all; when index
// 8191 is a high surrogate only 8191 characters are kept. A text of 8192 or fewer characters
// returns unchanged.
std::wstring CutLongText(std::wstring text) {
    if (text.size() <= kMaxTextLength) return text;
    size_t length = kMaxTextLength;
    // Never half a character: a high surrogate goes with its partner.
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    text.resize(length);
    text += L"...";
    return text;
}

// Variables that need product information fail loudly when no installer exists, instead of
// dereferencing null.
TInstaller& Installer() {
    if (CurrentInstaller == nullptr) throw EInstallerGeneralError(L"CurrentInstaller is nil");
    return *CurrentInstaller;
}

// The values behind the path variables, asked for at each expansion: the
// installer's destination and product information, these resources' folders.
class TInstallerVariables : public IInstallerVariables {
public:
    // Created on the stack for one expansion only, so it holds a plain reference to the resources
    // that created it.
    explicit TInstallerVariables(TInstallerResources& resources) : resources_(resources) {}

    // Unlike the product-information variables, the destination expands to an empty string when no
    // installer exists, instead of raising.
    std::wstring DestPath() override { return CurrentInstaller ? CurrentInstaller->DestPath() : std::wstring(); }
    std::wstring TempFolder() override { return kwz::GetTempFolder(); }
    std::wstring HomePage() override { return Installer().ProductInfo().GetHomePage(); }
    std::wstring ProductName() override { return Installer().ProductInfo().GetName(); }
    std::wstring FullVersion() override { return Installer().ProductInfo().GetFullVersion(); }
    std::wstring DesktopFolder() override { return resources_.DesktopFolder(); }
    std::wstring StartMenuFolder() override { return resources_.StartMenuFolder(); }
    std::wstring ProgramFilesFolder() override { return resources_.ProgramFilesFolder(); }

private:
    TInstallerResources& resources_;
};

}  // namespace

// The parameters are taken by value because the backslash helpers build new strings from them.
TInstallerResources::TFolders TInstallerResources::MakeFolders(std::wstring desktop, std::wstring programFiles,
                                                                std::wstring startMenu) {
    TFolders folders;
    folders.Desktop = kwz::IncludeTrailingBackslash(desktop);
    folders.ProgramFiles = kwz::IncludeTrailingBackslash(programFiles);
    // Example: "C:\Program Files" becomes "C:\Program Files\", then loses its backslash again and
    // gains the suffix: "C:\Program Files (x86)\".
    folders.ProgramFilesX86 = kwz::ExcludeTrailingBackslash(folders.ProgramFiles) + L" (x86)\\";
    folders.StartMenu = kwz::IncludeTrailingBackslash(startMenu);
    return folders;
}

TInstallerResources::TFolders TInstallerResources::SystemFolders() {
    // The argument order must match MakeFolders: desktop, then program files, then start menu.
    return MakeFolders(FolderOrTemp(kwz::CSIDL_CommonDesktop), FolderOrTemp(kwz::CSIDL_ProgramFiles),
                       FolderOrTemp(kwz::CSIDL_CommonPrograms));
}

std::unique_ptr<TInstallerResources> TInstallerResources::FromExecutable() {
    const HMODULE module = GetModuleHandleW(nullptr);
    const std::wstring exe = kwz::ExecutablePath();
    std::unique_ptr<TSetupPackageReader> product;
    // The data package beside the uninstaller comes from outside the
    // executable and holds one small INI file: its claimed size is bounded.
    // The product's own package is large: it decodes on a thread of its own
    // while the setup package is read and the program starts.
    TProductPackageKind kind = TProductPackageKind::Executable;
    // The name comparison ignores case. An uninstaller reads its ".dat" twin, whose claimed
    // payload is capped by kDataPackageMaxPayload. Otherwise the "PRODUCT" resource decodes in the
    // background.
    if (kwz::SameText(kwz::ExtractFileName(exe), L"Uninstall.exe")) {
        product = std::make_unique<TSetupPackageReader>(kwz::ChangeFileExt(exe, L".dat"), SetupPackageSeed(),
                                                        kDataPackageMaxPayload);
        kind = TProductPackageKind::UninstallData;
    } else {
        product = std::make_unique<TSetupPackageReader>(module, L"PRODUCT", SetupPackageSeed(),
                                                        TPackageDecoding::InBackground);
    }
    // In both cases the setup package comes from the executable's own resource.
    auto setup = std::make_unique<TSetupPackageReader>(module, L"SETUP");
    return std::make_unique<TInstallerResources>(std::move(setup), std::move(product), SystemFolders(), kind);
}

kwz::TTextLookup TInstallerResources::EarlyTextLookup(
    std::function<std::unique_ptr<TSetupPackageReader>()> openSetupPackage) {
    // Lookups run one at a time (kwz::LocalText holds its lock meanwhile), so
    // the first one may open the package without a lock of its own.
    struct TState {
        std::function<std::unique_ptr<TSetupPackageReader>()> Open;
        std::unique_ptr<TInstallerResources> Resources;
        bool Tried = false;
    };
    // The state is shared, so every copy of the returned lookup sees one package and one Tried
    // flag.
    auto state = std::make_shared<TState>();
    state->Open = std::move(openSetupPackage);
    return [state](const std::wstring& section, const std::wstring& key) {
        if (!state->Tried) {
            // Tried is set before the attempt, so a package that fails to open is never retried
            // and later lookups answer empty at once.
            state->Tried = true;
            try {
                // Only the setup package: the texts, the script, no product.
                state->Resources = std::make_unique<TInstallerResources>(state->Open(), nullptr);
            } catch (const kwz::Exception&) {
                // A damaged package: the texts stay English.
            }
        }
        return state->Resources ? state->Resources->LanguageText(section, key) : std::wstring();
    };
}

kwz::TTextLookup TInstallerResources::ExecutableEarlyTextLookup() {
    return EarlyTextLookup(
        [] { return std::make_unique<TSetupPackageReader>(GetModuleHandleW(nullptr), std::wstring(L"SETUP")); });
}

TInstallerResources::TInstallerResources(std::unique_ptr<TSetupPackageReader> setupPackage,
                                         std::unique_ptr<TSetupPackageReader> productPackage, TFolders folders,
                                         TProductPackageKind productKind)
    : texts_(std::make_unique<kwz::TKWZIniFile>()),
      productPackage_(std::move(productPackage)),
      setupPackage_(std::move(setupPackage)),
      folders_(std::move(folders)),
      script_(std::make_unique<TInstallerScript>()),
      productKind_(productKind) {
    // The data package is checked first, so a damaged one is refused before the script or the
    // languages are read. productKind_ is already initialised here, so FirstPackageFor can keep
    // the script lookup off the data package.
    if (productKind_ == TProductPackageKind::UninstallData) CheckUninstallData();
    LoadScript();
    ListLanguages();
}

// No packages, so productKind_ keeps its Executable default, languages_ stays empty and every
// lookup falls through to the "Cannot locate" error.
TInstallerResources::TInstallerResources()
    : texts_(std::make_unique<kwz::TKWZIniFile>()),
      folders_(SystemFolders()),
      script_(std::make_unique<TInstallerScript>()) {}

TInstallerResources::~TInstallerResources() = default;

// An uninstallation reads what to remove from the data package's list; one
// that cannot be read would remove the registration and the uninstaller and
// leave the product. Such a package is refused while nothing has happened.
void TInstallerResources::CheckUninstallData() const {
    TSetupPackageReader* data = productPackage_.get();
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // A missing package and a missing list are both reported as a damaged package.
    if (data == nullptr || !data->Locate(kUninstallList, bytes, size)) throw ESetupPackageReadError();
    // The records are parsed only as a check and the result is discarded; a failure to parse
    // propagates out of the constructor.
    ReadUninstallRecords(bytes, size);
}

// Example: for a data package, "Install.xml" gives nullptr and the lookup goes straight to the
// setup package, while "uninstall.ini" (case ignored) gives the data package.
TSetupPackageReader* TInstallerResources::FirstPackageFor(const std::wstring& fileName) const {
    if (productKind_ == TProductPackageKind::UninstallData && !kwz::SameText(fileName, kUninstallList))
        return nullptr;
    return productPackage_.get();
}

void TInstallerResources::LoadScript() {
    auto stream = GetFile(kScriptName);
    script_->LoadFromStream(*stream, kScriptName);
}

void TInstallerResources::ListLanguages() {
    if (setupPackage_ == nullptr) return;
    const TSetupPackageFileTable& table = setupPackage_->FileTable();
    for (size_t i = 0; i < table.Count(); ++i)
        if (IsLanguageFileName(table.Items(i).FileName)) languages_.push_back(table.Items(i).FileName);
    // StrCmpLogicalW compares digit runs as numbers, so "Lang2.lng" sorts before "Lang10.lng". The
    // stable sort keeps the package's own order for names that compare equal.
    std::stable_sort(languages_.begin(), languages_.end(), [](const std::wstring& a, const std::wstring& b) {
        return StrCmpLogicalW(a.c_str(), b.c_str()) < 0;
    });
}

std::unique_ptr<kwz::TMemoryStream> TInstallerResources::GetFile(const std::wstring& fileName) {
    std::unique_ptr<kwz::TMemoryStream> stream;
    TSetupPackageReader* first = FirstPackageFor(fileName);
    // The product package is asked first, so a file it holds wins over a setup-package file of the
    // same name.
    if (first != nullptr && first->Extract(fileName, stream)) return stream;
    if (setupPackage_ != nullptr && setupPackage_->Extract(fileName, stream)) return stream;
    throw EInstallerInstallError(L"Cannot locate \"" + fileName + L"\" file in setup archive");
}

TInstallerResources::TFileBytes TInstallerResources::LocateFile(const std::wstring& fileName) const {
    TFileBytes bytes;
    TSetupPackageReader* first = FirstPackageFor(fileName);
    if (first != nullptr && first->Locate(fileName, bytes.Data, bytes.Size)) return bytes;
    if (setupPackage_ != nullptr && setupPackage_->Locate(fileName, bytes.Data, bytes.Size)) return bytes;
    throw EInstallerInstallError(L"Cannot locate \"" + fileName + L"\" file in setup archive");
}

bool TInstallerResources::HasFile(const std::wstring& fileName) const {
    TFileBytes bytes;
    TSetupPackageReader* first = FirstPackageFor(fileName);
    if (first != nullptr && first->Locate(fileName, bytes.Data, bytes.Size)) return true;
    // Follows the same lookup order as LocateFile but answers false instead of raising.
    return setupPackage_ != nullptr && setupPackage_->Locate(fileName, bytes.Data, bytes.Size);
}

std::unique_ptr<kwz::TKWZImage> TInstallerResources::LoadImage(const std::wstring& fileName) {
    auto stream = GetFile(fileName);
    try {
        return kwz::DecodeImage(stream->Memory(), static_cast<size_t>(stream->Size()));
    } catch (const kwz::EImageError& e) {
        // The decoder's message is rethrown with the file name in front, for example
        // "\"logo.png\": " followed by the original text.
        throw kwz::EImageError(L"\"" + fileName + L"\": " + e.Message());
    }
}

std::unique_ptr<kwz::TKWZStringList> TInstallerResources::LoadStringList(const std::wstring& fileName) {
    auto stream = GetFile(fileName);
    auto list = std::make_unique<kwz::TKWZStringList>();
    list->LoadFromStream(*stream);
    return list;
}

std::vector<TInstallerLanguageInfo> TInstallerResources::LanguageList() {
    if (setupPackage_ == nullptr) return {};
    return EnumerateLanguages(*setupPackage_, languages_);
}

std::wstring TInstallerResources::PreselectedLanguageFile() {
    const auto list = LanguageList();
    const int chosen = PreselectLanguage(list, static_cast<int>(GetUserDefaultUILanguage()));
    // A negative choice means no match and falls back to English. Otherwise the list entry's Index
    // points back into languages_, and at() raises rather than read past its end.
    return chosen < 0 ? std::wstring(kEnglishFile) : languages_.at(list[static_cast<size_t>(chosen)].Index);
}

void TInstallerResources::InitializeLanguages(const TLanguageChooser& choose) {
    if (setupPackage_ == nullptr) return;  // resources without packages have no languages
    // English is loaded first, so keys the chosen language lacks keep their English text.
    texts_->LoadFromStream(*GetFile(kEnglishFile));
    std::wstring chosen = choose ? choose(*this) : PreselectedLanguageFile();
    if (chosen.empty()) chosen = kEnglishFile;
    kwz::TKWZIniFile language;
    language.LoadFromStream(*GetFile(chosen));
    texts_->Merge(language, true);
    // Set last: LanguageText treats an empty languageName_ as "not initialised yet", so a failure
    // above leaves the early texts in use. "English.lng" gives "English".
    languageName_ = BaseName(chosen);
}

std::wstring TInstallerResources::ExpandText(const std::wstring& text) {
    TInstallerVariables variables(*this);
    return ExpandVariables(text, variables);
}

std::wstring TInstallerResources::ExpandCommand(const std::wstring& command) {
    TInstallerVariables variables(*this);
    return ExpandPathVariables(command, variables);
}

std::wstring TInstallerResources::GetText(const std::wstring& section, const std::wstring& key) {
    // Cut before the variables are replaced (each may make the text longer)
    // and again after.
    return CutLongText(ExpandText(CutLongText(texts_->ReadString(section, key))));
}

std::wstring TInstallerResources::LanguageText(const std::wstring& section, const std::wstring& key) {
    const kwz::TKWZIniFile* texts = texts_.get();
    // Before InitializeLanguages sets the language name, answers come from earlyTexts_, which is
    // built on first use.
    if (languageName_.empty()) {
        if (setupPackage_ == nullptr) return std::wstring();
        if (!earlyTexts_) {
            auto early = std::make_unique<kwz::TKWZIniFile>();
            try {
                early->LoadFromStream(*GetFile(kEnglishFile));
                kwz::TKWZIniFile language;
                language.LoadFromStream(*GetFile(PreselectedLanguageFile()));
                early->Merge(language, true);
            } catch (const kwz::Exception&) {
                // What could be read serves; the message falls back to English.
            }
            // The texts are stored even after a failure: English alone when the preselected file
            // fails, empty when English fails. Loading is therefore never retried.
            earlyTexts_ = std::move(early);
        }
        texts = earlyTexts_.get();
    }
    // The replaced pattern is the two characters backslash and n. No variables are expanded, so
    // this path never needs an installer.
    return CutLongText(ReplaceAll(texts->ReadString(section, key), L"\\n", L"\r\n"));
}

std::wstring TInstallerResources::LanguageFamily() const { return texts_->ReadString(L"File", L"Family", L"EN"); }

std::unique_ptr<kwz::TMemoryStream> TInstallerResources::LicenseStream() {
    const TInstallerScriptFile* entry = nullptr;
    // The licence of the text's language family is tried first, then the "EN" one; nullptr only
    // when the script names neither.
    if (!script_->License.FindByFamily(LanguageFamily(), entry) && !script_->License.FindByFamily(L"EN", entry))
        return nullptr;
    return GetFile(entry->Name);
}

// Variables are replaced first, so the values they insert are cleaned along with the rest of the
// path.
std::wstring TInstallerResources::ExpandPath(const std::wstring& path) { return CleanPath(ExpandCommand(path)); }

bool TInstallerResources::ProductPackageContains(const std::wstring& name) {
    return productPackage_ != nullptr && productPackage_->Contains(name);
}

void TInstallerResources::WaitForProductPackage() {
    // Without a product package there is nothing to wait for, and the call returns at once.
    if (productPackage_ != nullptr) productPackage_->WaitUntilVerified();
}

std::vector<std::wstring> TInstallerResources::ActionNames() {
    std::vector<std::wstring> names;
    for (const auto& entry : script_->Actions) names.push_back(entry->Name);
    return names;
}

std::wstring TInstallerResources::GetSetting(const std::wstring& name) { return script_->GetSetting(name); }
