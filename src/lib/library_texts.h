// The library's own texts that a person reads: why a folder cannot be made
// or used, why a log file cannot be written, and the controls' actions that
// a screen reader names. The program's language files carry them in
// sections "Refusals" and "Accessibility"; the English here is used where a
// language file has none.
#pragma once

#include "lib/local_text.h"

namespace kwz::texts {

// Why a text names no folder (phrases that complete a sentence).
inline constexpr TTextId kNoFolderGiven{L"Refusals", L"NoFolderGiven", L"no folder is given"};
inline constexpr TTextId kDevicePath{L"Refusals", L"DevicePath", L"it is a device path"};
inline constexpr TTextId kNotADrive{L"Refusals", L"NotADrive", L"\"%s\" is not a drive"};
inline constexpr TTextId kNoFullPath{L"Refusals", L"NoFullPath", L"Windows cannot make a full path of it"};
inline constexpr TTextId kPathTooLong{L"Refusals", L"PathTooLong", L"the path is longer than %s characters"};
inline constexpr TTextId kDotsOnly{L"Refusals", L"DotsOnly", L"the name \"%s\" is made of dots and spaces only"};
inline constexpr TTextId kControlCharacter{L"Refusals", L"ControlCharacter",
                                           L"the name \"%s\" contains a control character"};
inline constexpr TTextId kInvalidCharacter{L"Refusals", L"InvalidCharacter",
                                           L"the name \"%s\" contains the character \"%s\""};
inline constexpr TTextId kDeviceName{L"Refusals", L"DeviceName", L"\"%s\" is the name of a device"};
inline constexpr TTextId kNameTooLong{L"Refusals", L"NameTooLong", L"the name \"%s\"... is longer than %s characters"};

// Why a folder must not be a program's own (phrases).
inline constexpr TTextId kDriveRoot{L"Refusals", L"DriveRoot", L"it is the root of a drive"};
inline constexpr TTextId kShareRoot{L"Refusals", L"ShareRoot", L"it is the root of a network share"};
inline constexpr TTextId kSpecialFolder{L"Refusals", L"SpecialFolder", L"it is the special folder %s"};
inline constexpr TTextId kHoldsSpecialFolder{L"Refusals", L"HoldsSpecialFolder", L"it contains the special folder %s"};

// A log file that cannot be written: the file, then the reason.
inline constexpr TTextId kLogRefused{L"Refusals", L"LogRefused", L"Cannot create the log file \"%s\".\\n%s"};
inline constexpr TTextId kLogNotPlainFile{L"Refusals", L"LogNotPlainFile", L"The name does not lead to a plain file."};
inline constexpr TTextId kLogNoFile{L"Refusals", L"LogNoFile", L"No file was named."};
inline constexpr TTextId kLogDevice{L"Refusals", L"LogDevice", L"The name is that of a device."};
inline constexpr TTextId kLogThroughLink{L"Refusals", L"LogThroughLink", L"The folder \"%s\" is a link."};
inline constexpr TTextId kLogOwnFile{L"Refusals", L"LogOwnFile", L"The file \"%s\" belongs to the installation."};

// What activating a control does, as screen readers announce it.
inline constexpr TTextId kActionCheck{L"Accessibility", L"Check", L"Check"};
inline constexpr TTextId kActionUncheck{L"Accessibility", L"Uncheck", L"Uncheck"};
inline constexpr TTextId kActionPress{L"Accessibility", L"Press", L"Press"};
inline constexpr TTextId kActionJump{L"Accessibility", L"Jump", L"Jump"};

}  // namespace kwz::texts
