#include "lib/win/folder_security.h"

#include <aclapi.h>
#include <sddl.h>

#include <array>
#include <vector>

#include "lib/win/handles.h"

namespace kwz {

namespace {

// A SID in a buffer of its own.
using TSid = std::vector<uint8_t>;

TSid WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    TSid sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

TSid SidFromString(const wchar_t* text) {
    TLocalMemory<PSID> sid;
    if (!ConvertStringSidToSidW(text, sid.Out())) return {};
    const auto* bytes = static_cast<const uint8_t*>(sid.Get());
    return TSid(bytes, bytes + GetLengthSid(sid.Get()));
}

bool IsOneOf(PSID sid, const std::vector<TSid>& sids) {
    for (const TSid& candidate : sids)
        if (!candidate.empty() && EqualSid(sid, const_cast<uint8_t*>(candidate.data()))) return true;
    return false;
}

// Accounts that only administrators control. Every other account, the one
// running this program included, also acts without administrator rights
// (an administrator's own programs run unelevated), so a right it holds is a
// right of a non-administrator.
const std::vector<TSid>& TrustedSids() {
    static const std::vector<TSid> trusted = {
        WellKnownSid(WinBuiltinAdministratorsSid), WellKnownSid(WinLocalSystemSid),
        SidFromString(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464")};  // installer service
    return trusted;
}

bool IsTrusted(PSID sid) { return sid != nullptr && IsOneOf(sid, TrustedSids()); }

// Rights that let someone replace what the folder holds.
constexpr ACCESS_MASK kChangeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE |
                                      WRITE_DAC | WRITE_OWNER;

ACCESS_MASK MappedMask(ACCESS_MASK mask) {
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    MapGenericMask(&mask, &mapping);
    return mask;
}

// The rights the access list grants accounts that are not trusted, read in
// order. A right denied to everyone first is not granted later; a right
// denied to one group still leaves every other account's grants.
ACCESS_MASK RightsOfUntrusted(PACL acl) {
    static const TSid everyone = WellKnownSid(WinWorldSid);
    ACCESS_MASK granted = 0;
    ACCESS_MASK denied = 0;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(acl, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            if (!IsTrusted(&ace->SidStart)) granted |= MappedMask(ace->Mask) & ~denied;
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            auto* ace = static_cast<ACCESS_DENIED_ACE*>(entry);
            if (!everyone.empty() && EqualSid(&ace->SidStart, const_cast<uint8_t*>(everyone.data()))) denied |= MappedMask(ace->Mask) & ~granted;
        } else {
            // Object and callback entries: judged as grants, to be safe.
            granted |= kChangeRights & ~denied;
        }
    }
    return granted;
}

}  // namespace

bool IsSecurityDescriptorWritableByUsers(PSECURITY_DESCRIPTOR descriptor) {
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted)) return true;
    if (!IsTrusted(owner)) return true;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted)) return true;
    if (!present || acl == nullptr) return true;  // no access list: everyone may do everything
    return (RightsOfUntrusted(acl) & kChangeRights) != 0;
}

bool IsFolderWritableByUsers(const std::wstring& folder) {
    TLocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    const DWORD result = GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                               nullptr, nullptr, nullptr, descriptor.Out());
    if (result != ERROR_SUCCESS) return true;
    return IsSecurityDescriptorWritableByUsers(descriptor.Get());
}

}  // namespace kwz
