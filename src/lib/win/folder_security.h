// Who may change a folder: whether accounts without administrator rights can
// put files into it, remove or rename what it holds, or change its security.
#pragma once

#include <windows.h>

#include <string>

namespace kwz {

// Whether a folder with this security descriptor can be changed without
// administrator rights: its owner is not the Administrators group, the system
// or the installer service; or its access list (a missing list grants
// everything) lets any other account or group (the account running this
// program included, since its programs also run unelevated) add files or
// folders, delete children, delete or rename the folder, or change its owner
// or access list. Access lists are read in order, as Windows reads them: a
// right denied to Everyone before it is granted is not granted. Entries that
// only pass to children are skipped.
bool IsSecurityDescriptorWritableByUsers(PSECURITY_DESCRIPTOR descriptor);

// The same for the folder's own security descriptor. A descriptor that cannot
// be read counts as writable.
bool IsFolderWritableByUsers(const std::wstring& folder);

}  // namespace kwz
