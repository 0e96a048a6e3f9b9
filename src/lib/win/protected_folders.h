// Folders that no program may take as its own: a program's folder is deleted
// with everything in it when the program is removed, so it must never be a
// drive, a share or a folder that Windows and the user keep their things in.
#pragma once

#include <string>

namespace kwz {

// Why folder must not be taken as a program's folder, as a phrase for a
// message ("it is the root of a drive", "it is the special folder Documents",
// "it contains the special folder Documents"); empty when it may be. Refused
// are the root of a drive or share, every special folder of the shell (asked
// of the shell, for this user and for all users) and every folder that holds
// one. Folders inside a special folder are fine. Paths are compared in their
// canonical full form, ignoring case.
std::wstring ProtectedFolderReason(const std::wstring& folder);

bool IsProtectedFolder(const std::wstring& folder);

// Starts asking the shell for its special folders on a thread of its own, so
// that the first of the questions above waits less or not at all; they start
// it themselves when nothing did. Asking takes from a tenth of a second to
// more than half of one.
void StartListingSpecialFolders();

// Waits until a listing that was started has ended (nothing when none was),
// so that the program ends only after that thread: it must not outlive the
// objects it uses while the program's static objects are destroyed.
void FinishListingSpecialFolders();

}  // namespace kwz
