// Every section and key that the program reads from the language files, in
// one list, so that a test can hold each shipped language file against it.
// Pages read the section named after their class less "TInstaller"; their
// controls read the key of their name. Keys marked "format" are format
// strings whose %s the caller fills in.
//
// The texts read with kwz::LocalText (refusals, errors, the "Setup" box's
// title, the summary's own lines, the screen reader's action names) are
// listed apart, in kAllTexts, each with the English text used where a
// language file lacks it.
//
// Not listed: the finish page also reads, in "PageFinish", one key per entry
// of the script's Actions group (the entry's display name); those follow the
// script, and the sample's test checks them against the sample script.
#pragma once

#include "lib/library_texts.h"

struct TLanguageKey {
    const wchar_t* Section;
    const wchar_t* Key;
};

// The keys the code asks for by name, outside the pages' own sections (a
// page reads its section's keys by its controls' names).
namespace keys {
// Status lines of the actions.
inline constexpr TLanguageKey kStatusBackup{L"Common", L"A1"};
inline constexpr TLanguageKey kStatusShortcuts{L"Common", L"A2"};
inline constexpr TLanguageKey kStatusObsoleteFiles{L"Common", L"A3"};
inline constexpr TLanguageKey kStatusExtract{L"Common", L"A4"};
inline constexpr TLanguageKey kStatusUpdateTasks{L"Common", L"A5"};
inline constexpr TLanguageKey kStatusConfiguration{L"Common", L"A6"};
inline constexpr TLanguageKey kStatusUninstaller{L"Common", L"A7"};
inline constexpr TLanguageKey kStatusClosing{L"Common", L"A8"};
inline constexpr TLanguageKey kStatusShellRemoval{L"Common", L"A9"};
// Errors and questions; "format" ones take the file or folder.
inline constexpr TLanguageKey kFileNotWritten{L"Common", L"E1"};    // format
inline constexpr TLanguageKey kFolderNotCreated{L"Common", L"E3"};  // format
inline constexpr TLanguageKey kRunStopped{L"Common", L"E4"};
inline constexpr TLanguageKey kCloseQuestion{L"Common", L"QM"};
inline constexpr TLanguageKey kFileInUse{L"Common", L"QM2"};  // format: Abort / Retry / Ignore
// The main window and the library's dialogs.
inline constexpr TLanguageKey kCaption{L"Common", L"Caption"};
inline constexpr TLanguageKey kBack{L"Common", L"bBack"};
inline constexpr TLanguageKey kNext{L"Common", L"bNext"};
inline constexpr TLanguageKey kInstall{L"Common", L"bInstall"};
inline constexpr TLanguageKey kUninstall{L"Common", L"bUninstall"};
inline constexpr TLanguageKey kFinish{L"Common", L"bFinish"};
inline constexpr TLanguageKey kBrowsePrompt{L"Common", L"lBrowse"};
inline constexpr TLanguageKey kNewFolder{L"Common", L"lNewFolder"};
inline constexpr TLanguageKey kCancel{L"Common", L"lCancel"};
inline constexpr TLanguageKey kOk{L"Common", L"lOk"};
inline constexpr TLanguageKey kAbort{L"Common", L"lAbort"};
inline constexpr TLanguageKey kRetry{L"Common", L"lRetry"};
inline constexpr TLanguageKey kIgnore{L"Common", L"lIgnore"};
// The pages' captions that the summary repeats.
inline constexpr TLanguageKey kSetupTitle{L"PageSetup", L"Title"};
inline constexpr TLanguageKey kSetupFolder{L"PageSetup", L"LB1"};
inline constexpr TLanguageKey kSetupUpdate{L"PageSetup", L"CB1"};
inline constexpr TLanguageKey kSetupNormal{L"PageSetup", L"CB2"};
inline constexpr TLanguageKey kSetupPortable{L"PageSetup", L"CB3"};
inline constexpr TLanguageKey kSetupBackup{L"PageSetup", L"CB4"};
inline constexpr TLanguageKey kSetupAnotherCopy{L"PageSetup", L"W3"};
inline constexpr TLanguageKey kAddonsTitle{L"PageAddons", L"Title"};
inline constexpr TLanguageKey kAddonsViewer{L"PageAddons", L"CB1"};
inline constexpr TLanguageKey kAddonsExtensions{L"PageAddons", L"CB2"};
inline constexpr TLanguageKey kAddonsShortcuts{L"PageAddons", L"CB3"};
inline constexpr TLanguageKey kIntegrationShortcuts{L"PageIntegration", L"LB1"};
inline constexpr TLanguageKey kIntegrationDesktop{L"PageIntegration", L"CB1"};
inline constexpr TLanguageKey kIntegrationStartMenu{L"PageIntegration", L"CB2"};
inline constexpr TLanguageKey kIntegrationWindows{L"PageIntegration", L"LB2"};
inline constexpr TLanguageKey kIntegrationAssociate{L"PageIntegration", L"CB3"};
inline constexpr TLanguageKey kIntegrationIntegrate{L"PageIntegration", L"CB4"};
inline constexpr TLanguageKey kIntegrationContextMenu{L"PageIntegration", L"CB5"};
}  // namespace keys

// The refusals: why a run or a destination is refused, in section
// "Refusals", read with kwz::LocalText (English where a language file lacks
// one). The library's own are in lib/library_texts.h.
namespace refusals {
using kwz::TTextId;
inline constexpr TTextId kDestUnusable{L"Refusals", L"DestUnusable",
                                       L"\"%s\" cannot be the program's folder: %s. Choose another folder."};
inline constexpr TTextId kDestProtected{L"Refusals", L"DestProtected",
                                        L"\"%s\" cannot be the program's folder: %s. Choose a folder of its own for "
                                        L"the program, such as a new folder inside it."};
inline constexpr TTextId kDestCharacters{L"Refusals", L"DestCharacters",
                                         L"\"%s\" cannot be the program's folder: its names hold characters that "
                                         L"file names of the installation cannot. Choose another folder."};
inline constexpr TTextId kUninstallProtected{L"Refusals", L"UninstallProtected",
                                             L"Cannot uninstall from \"%s\": %s, not a folder of the program's own. "
                                             L"Nothing was removed."};
inline constexpr TTextId kFolderIsFile{L"Refusals", L"FolderIsFile",
                                       L"\"%s\" cannot be created: \"%s\" is a file, not a folder. Choose another "
                                       L"folder."};
inline constexpr TTextId kFolderUnreachable{L"Refusals", L"FolderUnreachable",
                                            L"\"%s\" cannot be created: its drive or network share cannot be "
                                            L"reached. Choose another folder."};
inline constexpr TTextId kNotFullPath{L"Refusals", L"NotFullPath",
                                      L"\"%s\" is not a full path. Enter the folder with its drive, such as "
                                      L"C:\\Apps\\YAVO."};
inline constexpr TTextId kInstalledFolder{L"Refusals", L"InstalledFolder",
                                          L"The folder where %s is installed cannot be used. %s Name the destination "
                                          L"with /AUTO=\"folder\"."};
inline constexpr TTextId kRunningPlayerFolder{L"Refusals", L"RunningPlayerFolder",
                                              L"%s is running from \"%s\", a folder that users without administrator "
                                              L"rights can change. Close it and start Setup again, or name the "
                                              L"destination with /AUTO=folder."};
inline constexpr TTextId kStrayText{L"Refusals", L"StrayText",
                                    L"The command line holds text that belongs to no switch: \"%s\".\\nA folder "
                                    L"whose name holds spaces must be quoted, for example /AUTO=\"C:\\Program "
                                    L"Files\\My Folder\"."};
inline constexpr TTextId kAlreadyRunning{L"Refusals", L"AlreadyRunning",
                                         L"Setup of %s is already running. Wait until it has finished, then start it "
                                         L"again."};
inline constexpr TTextId kRemoveFrom{L"Refusals", L"RemoveFrom", L"Setup will not remove files from \"%s\": %s."};
inline constexpr TTextId kScriptFolderTarget{L"Refusals", L"ScriptFolderTarget",
                                             L"The installation script names a folder, not a file, as a target: "
                                             L"\"%s\""};
inline constexpr TTextId kScriptDevice{L"Refusals", L"ScriptDevice",
                                       L"The installation script names the device \"%s\" in the target \"%s\""};
inline constexpr TTextId kScriptOutside{L"Refusals", L"ScriptOutside",
                                        L"The installation script names a target outside the folders it may write "
                                        L"to: \"%s\""};
inline constexpr TTextId kScriptThroughLink{L"Refusals", L"ScriptThroughLink",
                                            L"The target \"%s\" of the installation script leads through the link "
                                            L"\"%s\"; Setup does not write through links"};
inline constexpr TTextId kStillRunning{L"Refusals", L"StillRunning",
                                       L"Setup cannot continue: programs that use the product's files are still "
                                       L"running and did not close (windows: %s). Close them and run Setup again."};
inline constexpr TTextId kUpdateRefused{L"Refusals", L"UpdateRefused", L"Cannot install update on v%s"};
inline constexpr TTextId kNoAdminRights{L"Refusals", L"NoAdminRights",
                                        L"Administrator rights are required to process this operation."};
// An uninstaller refused by the folder it was started for: the folder, then
// one of the reasons below.
inline constexpr TTextId kUninstallFrom{L"Refusals", L"UninstallFrom",
                                        L"Cannot uninstall from \"%s\": %s Nothing was removed."};
inline constexpr TTextId kUninstallerOfOther{L"Refusals", L"UninstallerOfOther",
                                             L"this uninstaller belongs to the installation in \"%s\"."};
inline constexpr TTextId kInstallationGone{L"Refusals", L"InstallationGone",
                                           L"the folder no longer holds the installation."};
inline constexpr TTextId kNoInstallationHere{L"Refusals", L"NoInstallationHere",
                                             L"the folder holds neither the registered installation nor its "
                                             L"configuration file."};
}  // namespace refusals

// Failures that end a run part-way, in section "Errors". A reason the system
// gives is passed on as the system words it.
namespace errors {
using kwz::TTextId;
inline constexpr TTextId kBackupFolderLink{L"Errors", L"BackupFolderLink",
                                           L"The backup folder \"%s\" is a link to another place; Setup does not "
                                           L"write through links."};
// The archive, then the system's reason.
inline constexpr TTextId kBackupNotCreated{L"Errors", L"BackupNotCreated",
                                           L"The backup archive \"%s\" could not be created.\\n%s"};
inline constexpr TTextId kBackupNotWritten{L"Errors", L"BackupNotWritten",
                                           L"The backup archive \"%s\" could not be written.\\n%s"};
inline constexpr TTextId kBackupNotCompleted{L"Errors", L"BackupNotCompleted",
                                             L"The backup archive \"%s\" could not be completed.\\n%s"};
// A file that could not be archived: the file, its size, the failure and the
// system's reason.
inline constexpr TTextId kBackupFile{L"Errors", L"BackupFile",
                                     L"An error occurs while backuping the \"%s\" file (%s)\\n%s\\n%s"};
// The add-ons installer's name from "addons.ini", then why it is refused.
inline constexpr TTextId kAddonsName{L"Errors", L"AddonsName",
                                     L"The add-ons installer \"%s\" named in \"addons.ini\" is not a plain file "
                                     L"name: %s."};
inline constexpr TTextId kAddonsNameEmpty{L"Errors", L"AddonsNameEmpty", L"it is empty"};
inline constexpr TTextId kAddonsNameTrimmed{L"Errors", L"AddonsNameTrimmed",
                                            L"it begins with a space or ends with a dot or a space"};
inline constexpr TTextId kNotStarted{L"Errors", L"NotStarted",
                                     L"\"%s\" was not started: the setup process that started this one does not "
                                     L"answer. Start the program yourself."};
}  // namespace errors

// Texts of the boxes and the summary.
namespace messages {
using kwz::TTextId;
// The title of the "Setup" box (errors, the list of switches, questions
// about a file).
inline constexpr TTextId kSetupBox{L"Common", L"SetupBox", L"Setup"};
// The summary's list of profiles that an update leaves as they are: the
// heading, and an item for the new profile and the old one not copied.
inline constexpr TTextId kProfilesKept{L"Summary", L"ProfilesKept", L"Profiles kept as they are"};
inline constexpr TTextId kProfileKept{L"Summary", L"ProfileKept",
                                      L"%s (settings of its own: %s is not copied into it)"};
// The list of switches that /? and /HELP show, of the setup program and of
// the uninstaller.
inline constexpr TTextId kHelpSetup{L"Help", L"Setup",
                                   L"Setup [switches]\\n"
                                   L"\\n"
                                   L"/AUTO[=folder]: install without questions, into the folder or the default "
                                   L"folder.\\n"
                                   L"/SILENT: with /AUTO, show no window at all.\\n"
                                   L"/UPDATE: with /AUTO, update the installation in the folder.\\n"
                                   L"/PORTABLE: with /AUTO, install without registering with the system.\\n"
                                   L"/NOBACKUP: do not back up the previous installation.\\n"
                                   L"/RUN: start the program after an automatic update.\\n"
                                   L"/LOG=file: write a log of the run to the file (UTF-8 text).\\n"
                                   L"/? or /HELP: show this list.\\n"
                                   L"\\n"
                                   L"A folder or file whose name holds spaces is quoted: "
                                   L"/AUTO=\"C:\\My Apps\\Player\".\\n"
                                   L"Exit codes: 0 success, 1602 cancelled, 1603 failure, 3010 restart needed."};
inline constexpr TTextId kHelpUninstall{L"Help", L"Uninstall",
                                   L"Uninstall.exe [switches]\\n"
                                   L"\\n"
                                   L"/AUTO: uninstall without questions.\\n"
                                   L"/SILENT: with /AUTO, show no window at all.\\n"
                                   L"/LOG=file: write a log of the run to the file (UTF-8 text).\\n"
                                   L"/? or /HELP: show this list.\\n"
                                   L"\\n"
                                   L"Exit codes: 0 success, 1602 cancelled, 1603 failure, 3010 restart needed."};
}  // namespace messages

// Every text that has its English here, the library's included.
inline constexpr const kwz::TTextId* kAllTexts[] = {
    &refusals::kDestUnusable, &refusals::kDestProtected, &refusals::kDestCharacters, &refusals::kUninstallProtected,
    &refusals::kFolderIsFile, &refusals::kFolderUnreachable, &refusals::kNotFullPath, &refusals::kInstalledFolder,
    &refusals::kRunningPlayerFolder, &refusals::kStrayText, &refusals::kAlreadyRunning, &refusals::kRemoveFrom,
    &refusals::kScriptFolderTarget, &refusals::kScriptDevice, &refusals::kScriptOutside,
    &refusals::kScriptThroughLink, &refusals::kStillRunning, &refusals::kUpdateRefused, &refusals::kNoAdminRights,
    &refusals::kUninstallFrom, &refusals::kUninstallerOfOther, &refusals::kInstallationGone,
    &refusals::kNoInstallationHere,
    &errors::kBackupFolderLink, &errors::kBackupNotCreated, &errors::kBackupNotWritten,
    &errors::kBackupNotCompleted, &errors::kBackupFile, &errors::kAddonsName, &errors::kAddonsNameEmpty,
    &errors::kAddonsNameTrimmed, &errors::kNotStarted,
    &messages::kSetupBox, &messages::kProfilesKept, &messages::kProfileKept, &messages::kHelpSetup,
    &messages::kHelpUninstall,
    &kwz::texts::kNoFolderGiven, &kwz::texts::kDevicePath, &kwz::texts::kNotADrive, &kwz::texts::kNoFullPath,
    &kwz::texts::kPathTooLong, &kwz::texts::kDotsOnly, &kwz::texts::kControlCharacter,
    &kwz::texts::kInvalidCharacter, &kwz::texts::kDeviceName, &kwz::texts::kNameTooLong, &kwz::texts::kDriveRoot,
    &kwz::texts::kShareRoot, &kwz::texts::kSpecialFolder, &kwz::texts::kHoldsSpecialFolder,
    &kwz::texts::kLogRefused, &kwz::texts::kLogNotPlainFile, &kwz::texts::kLogNoFile, &kwz::texts::kLogDevice,
    &kwz::texts::kLogThroughLink, &kwz::texts::kLogOwnFile,
    &kwz::texts::kActionCheck, &kwz::texts::kActionUncheck, &kwz::texts::kActionPress, &kwz::texts::kActionJump,
};

inline constexpr TLanguageKey LanguageKeys[] = {
    // The file's own description, read by the language list.
    {L"File", L"Name"},
    {L"File", L"LangId"},
    {L"File", L"Author"},
    {L"File", L"VersionId"},
    {L"File", L"Family"},

    // Shared texts: status lines of the actions, errors, questions, the main
    // window and the library's dialogs.
    keys::kStatusBackup,
    keys::kStatusShortcuts,
    keys::kStatusObsoleteFiles,
    keys::kStatusExtract,
    keys::kStatusUpdateTasks,
    keys::kStatusConfiguration,
    keys::kStatusUninstaller,
    keys::kStatusClosing,
    keys::kStatusShellRemoval,
    keys::kFileNotWritten,
    {L"Common", L"E2"},
    keys::kFolderNotCreated,
    keys::kRunStopped,
    keys::kCloseQuestion,
    keys::kFileInUse,
    keys::kCaption,
    keys::kBack,
    keys::kNext,
    keys::kInstall,
    keys::kUninstall,
    keys::kFinish,
    keys::kBrowsePrompt,
    keys::kNewFolder,
    keys::kCancel,
    keys::kOk,
    keys::kAbort,
    keys::kRetry,
    keys::kIgnore,

    {L"PageWelcome", L"Title"},
    {L"PageWelcome", L"Description"},
    {L"PageWelcome", L"L1"},
    {L"PageWelcome", L"L2"},

    {L"PageLicense", L"Title"},
    {L"PageLicense", L"Description"},
    {L"PageLicense", L"L1"},

    keys::kSetupTitle,
    {L"PageSetup", L"Description"},
    keys::kSetupFolder,
    {L"PageSetup", L"Browse"},
    keys::kSetupUpdate,
    keys::kSetupBackup,
    {L"PageSetup", L"LB2"},
    keys::kSetupPortable,
    {L"PageSetup", L"CB3Hint"},
    keys::kSetupNormal,
    {L"PageSetup", L"W1"},
    keys::kSetupAnotherCopy,

    keys::kAddonsTitle,
    {L"PageAddons", L"Description"},
    {L"PageAddons", L"L0"},
    {L"PageAddons", L"L1"},  // format: one %s
    {L"PageAddons", L"L2"},  // format: two %s
    keys::kAddonsViewer,
    keys::kAddonsExtensions,
    keys::kAddonsShortcuts,

    {L"PageIntegration", L"Title"},
    {L"PageIntegration", L"Description"},
    keys::kIntegrationShortcuts,
    keys::kIntegrationDesktop,
    keys::kIntegrationStartMenu,
    keys::kIntegrationWindows,
    keys::kIntegrationAssociate,
    keys::kIntegrationIntegrate,
    {L"PageIntegration", L"CB4Hint"},
    keys::kIntegrationContextMenu,

    {L"PageReadyToInstall", L"Title"},
    {L"PageReadyToInstall", L"Description"},

    {L"PageInstall", L"Title"},
    {L"PageInstall", L"Description"},

    {L"PageUninstall", L"Title"},
    {L"PageUninstall", L"Description"},

    {L"PageFinish", L"Title"},
    {L"PageFinish", L"Description"},
    {L"PageFinish", L"L1"},
    {L"PageFinish", L"L2"},
    {L"PageFinish", L"L3"},
    {L"PageFinish", L"E1"},
    {L"PageFinish", L"E2"},

    {L"PageUninstallFinish", L"Title"},
    {L"PageUninstallFinish", L"Description"},
    {L"PageUninstallFinish", L"L1"},
    {L"PageUninstallFinish", L"L2"},
    {L"PageUninstallFinish", L"E1"},
    {L"PageUninstallFinish", L"E2"},

    {L"PageUninstallParams", L"Title"},
    {L"PageUninstallParams", L"Description"},
    {L"PageUninstallParams", L"CB1"},
    {L"PageUninstallParams", L"CB2"},
};
