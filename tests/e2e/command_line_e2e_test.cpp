// The real executable under Wine: what a user or a deployment tool sees.
#include <gtest/gtest.h>

#include "e2e_support.h"

using testing_support::PressButton;
using testing_support::TestProcess;
using testing_support::WaitForMessageBox;

namespace {

TEST(SetupExecutable, UpdateWithNothingInstalledFails) {
    // Even with /SILENT this refusal shows a box, unlike the destination refusals, so both
    // spellings wait for it and press OK.
    for (const wchar_t* args : {L"/AUTO /UPDATE", L"/AUTO /UPDATE /SILENT"}) {
        TestProcess setup(e2e::SetupExe(), args);
        auto box = WaitForMessageBox(setup.Pid(), 30000);
        ASSERT_TRUE(box) << "no message box for " << kwz::WideToUtf8(args);
        EXPECT_EQ(kwz::WideToUtf8(box->Caption), "Setup");
        EXPECT_EQ(kwz::WideToUtf8(box->Text), "Cannot install update on v0.00");
        EXPECT_EQ(box->Buttons.size(), 1u);
        EXPECT_TRUE(PressButton(*box, IDOK));
        // Both end with 1603, the code the other refusals give.
        EXPECT_EQ(setup.WaitExitCode(30000), 1603) << kwz::WideToUtf8(args);
    }
}

}  // namespace
