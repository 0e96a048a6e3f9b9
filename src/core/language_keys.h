// Every section and key that the program reads from the language files, in
// one list, so that a test can hold each shipped language file against it.
// Pages read the section named after their class less "TInstaller"; their
// controls read the key of their name. Keys marked "format" are format
// strings whose %s the caller fills in.
//
// Not listed: the finish page also reads, in "PageFinish", one key per entry
// of the script's Actions group (the entry's display name); those follow the
// script, and the sample's test checks them against the sample script.
#pragma once

struct TLanguageKey {
    const wchar_t* Section;
    const wchar_t* Key;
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
