// Who may change a folder, read from its security descriptor. Wine does not
// keep Windows access lists on its folders (every folder may look writable to
// everyone there), so the rule is tested on descriptors written in SDDL.
#include "lib/win/folder_security.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <memory>

#include "lib/strings.h"

namespace {

bool WritableBySddl(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    return kwz::IsSecurityDescriptorWritableByUsers(descriptor);
}

TEST(FolderSecurity, WhoMayChangeAFolder) {
    struct Case {
        const wchar_t* sddl;
        bool writable;
    };
    const Case cases[] = {
        // Like the program files folder: users may read and run only.
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", false},
        {L"O:SYD:P(A;;FA;;;SY)(A;;FR;;;WD)", false},
        // Users may change what the folder holds.
        {L"O:BAD:P(A;;FA;;;BA)(A;;0x1301bf;;;AU)", true},   // modify
        {L"O:BAD:P(A;;FA;;;BA)(A;;0x100004;;;BU)", true},   // add folders only
        {L"O:BAD:P(A;;FA;;;BA)(A;;0x120002;;;IU)", true},   // add files only
        {L"O:BAD:P(A;;FA;;;BA)(A;;GW;;;BU)", true},         // generic write
        {L"O:BAD:P(A;;FA;;;BA)(A;;0x40000;;;WD)", true},    // change the access list
        {L"O:BAD:P(A;;FA;;;BA)(A;;0x10000;;;WD)", true},    // delete or rename the folder
        // Read in order: a right denied first is not granted later, and the
        // reverse.
        {L"O:BAD:(D;;0xd0046;;;WD)(A;;FA;;;WD)", false},
        {L"O:BAD:(A;;FA;;;WD)(D;;0xd0046;;;WD)", true},
        // Entries that only pass to children do not count.
        {L"O:BAD:P(A;OICIIO;FA;;;BU)(A;;FA;;;BA)", false},
        // Owned by an ordinary account: it may rewrite the access list.
        {L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;BA)", true},
        // One ordinary account may change it (an administrator's own
        // unelevated programs run as that account).
        {L"O:BAD:P(A;;FA;;;BA)(A;;FA;;;S-1-5-21-1-2-3-1001)", true},
        // A right denied to one group leaves the others' grants.
        {L"O:BAD:(D;;0xd0046;;;BU)(A;;FA;;;AU)", true},
    };
    for (const Case& c : cases) EXPECT_EQ(WritableBySddl(c.sddl), c.writable) << kwz::WideToUtf8(c.sddl);
}

// No access list at all lets everyone do everything. (Built by hand: Wine's
// SDDL reader makes an empty list of "NO_ACCESS_CONTROL".)
TEST(FolderSecurity, NoAccessListIsWritable) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof admins;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, admins, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    EXPECT_TRUE(kwz::IsSecurityDescriptorWritableByUsers(&descriptor));
}

TEST(FolderSecurity, UnreadableFolderCountsAsWritable) {
    EXPECT_TRUE(kwz::IsFolderWritableByUsers(L"C:\\does\\not\\exist\\anywhere\\"));
}

}  // namespace
