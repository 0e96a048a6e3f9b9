// The test support's guard against tests that leave a replaced global
// changed: the scoped override puts values back, and the check tells a
// global that was put back from one that was not.
#include "globals_check.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scoped_override.h"

namespace {

int One() { return 1; }
int Two() { return 2; }

// A function object holding a plain function, a copy of it, another plain
// function, a lambda and nothing: only the copy reads the same.
TEST(GlobalsCheck, TellsAFunctionPutBackFromOneReplaced) {
    using testing_support::DescribeFunction;
    const std::function<int()> original = One;
    const std::string before = DescribeFunction(original);
    const std::function<int()> copy = original;
    EXPECT_EQ(DescribeFunction(copy), before);
    struct Case {
        const char* what;
        std::function<int()> value;
    };
    const Case others[] = {
        {"another plain function", Two},
        {"a lambda", [] { return 1; }},
        {"nothing", nullptr},
    };
    for (const Case& c : others) EXPECT_NE(DescribeFunction(c.value), before) << c.what;
}

int watched = 0;
testing_support::TGlobalsCheck check;

void RunACheckedTest(int leaveAt) {
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
    check.OnTestStart(info);
    watched = leaveAt;
    check.OnTestEnd(info);
}

// A watched global left changed fails the test, naming it; one put back
// (here by a scoped override, also past an early return) does not.
TEST(GlobalsCheck, FailsTheTestThatLeavesAWatchedGlobalChanged) {
    check.Watch("watched", [] { return std::to_string(watched); });
    EXPECT_NONFATAL_FAILURE(RunACheckedTest(7), "watched was left changed by this test (0 became 7)");
    watched = 0;
    RunACheckedTest(0);

    const auto leaveEarly = [] {
        testing_support::TScopedOverride<int> outer(watched, 1);
        testing_support::TScopedOverride<int> inner(watched, 2);
        inner.Set(3);
        EXPECT_EQ(inner.Saved(), 1);
        if (watched == 3) return;
        watched = 4;
    };
    leaveEarly();
    EXPECT_EQ(watched, 0);
}

}  // namespace
