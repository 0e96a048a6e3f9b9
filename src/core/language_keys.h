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
    &messages::kSetupBox, &messages::kProfilesKept, &messages::kProfileKept,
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
    {L"Common", L"A1"},   // backing up
    {L"Common", L"A2"},   // creating shortcuts
    {L"Common", L"A3"},   // deleting obsolete files
    {L"Common", L"A4"},   // extracting the product's files
    {L"Common", L"A5"},   // running update tasks
    {L"Common", L"A6"},   // writing the configuration
    {L"Common", L"A7"},   // writing the uninstaller
    {L"Common", L"A8"},   // closing running instances
    {L"Common", L"A9"},   // removing the shell integration
    {L"Common", L"E1"},   // format: the file that could not be written
    {L"Common", L"E2"},
    {L"Common", L"E3"},   // format: the folder that could not be created
    {L"Common", L"E4"},   // the run was stopped
    {L"Common", L"QM"},   // close the window while working?
    {L"Common", L"QM2"},  // format: Abort / Retry / Ignore for a file
    {L"Common", L"Caption"},
    {L"Common", L"bBack"},
    {L"Common", L"bNext"},
    {L"Common", L"bInstall"},
    {L"Common", L"bUninstall"},
    {L"Common", L"bFinish"},
    {L"Common", L"lBrowse"},
    {L"Common", L"lNewFolder"},
    {L"Common", L"lCancel"},
    {L"Common", L"lOk"},
    {L"Common", L"lAbort"},
    {L"Common", L"lRetry"},
    {L"Common", L"lIgnore"},

    {L"PageWelcome", L"Title"},
    {L"PageWelcome", L"Description"},
    {L"PageWelcome", L"L1"},
    {L"PageWelcome", L"L2"},

    {L"PageLicense", L"Title"},
    {L"PageLicense", L"Description"},
    {L"PageLicense", L"L1"},

    {L"PageSetup", L"Title"},
    {L"PageSetup", L"Description"},
    {L"PageSetup", L"LB1"},
    {L"PageSetup", L"Browse"},
    {L"PageSetup", L"CB1"},
    {L"PageSetup", L"CB4"},
    {L"PageSetup", L"LB2"},
    {L"PageSetup", L"CB3"},
    {L"PageSetup", L"CB3Hint"},
    {L"PageSetup", L"CB2"},
    {L"PageSetup", L"W1"},
    {L"PageSetup", L"W3"},

    {L"PageAddons", L"Title"},
    {L"PageAddons", L"Description"},
    {L"PageAddons", L"L0"},
    {L"PageAddons", L"L1"},  // format: one %s
    {L"PageAddons", L"L2"},  // format: two %s
    {L"PageAddons", L"CB1"},
    {L"PageAddons", L"CB2"},
    {L"PageAddons", L"CB3"},

    {L"PageIntegration", L"Title"},
    {L"PageIntegration", L"Description"},
    {L"PageIntegration", L"LB1"},
    {L"PageIntegration", L"CB1"},
    {L"PageIntegration", L"CB2"},
    {L"PageIntegration", L"LB2"},
    {L"PageIntegration", L"CB3"},
    {L"PageIntegration", L"CB4"},
    {L"PageIntegration", L"CB4Hint"},
    {L"PageIntegration", L"CB5"},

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
