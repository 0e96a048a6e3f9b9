#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lib/unique_handle.h"

using namespace kwz;

namespace {

// The handles a test's owners closed, in order.
std::vector<int> closed;

void CloseNumber(int handle) { closed.push_back(handle); }
void ClosePointer(int* handle) { closed.push_back(*handle); }

// Numbers as handles, -1 empty (as file descriptors).
using TNumberHandle = TUniqueHandle<TValueHandlePolicy<int, -1, &CloseNumber>>;
using TPointerHandle = TUniqueHandle<TNullHandlePolicy<int*, &ClosePointer>>;

class UniqueHandle : public ::testing::Test {
protected:
    void SetUp() override { closed.clear(); }
};

// Each handle is closed exactly once, by whichever owner holds it last; the
// empty value is never closed.
TEST_F(UniqueHandle, ClosesEachHandleOnceByItsLastOwner) {
    {
        TNumberHandle empty;
        TNumberHandle first(0);  // 0 is a handle like any other for this policy
        TNumberHandle second(7);
        EXPECT_FALSE(empty);
        EXPECT_TRUE(first);

        TNumberHandle moved(std::move(second));
        EXPECT_FALSE(second);
        EXPECT_EQ(moved.Get(), 7);

        first = std::move(moved);  // closes 0, takes 7
        EXPECT_EQ(closed, std::vector<int>{0});
        TNumberHandle& same = first;
        first = std::move(same);  // itself: nothing happens
        EXPECT_EQ(first.Get(), 7);

        first.Reset(8);  // closes 7
        empty.Reset(9);
        EXPECT_EQ(empty.Release(), 9);  // given up: never closed
        EXPECT_FALSE(empty);
    }
    EXPECT_EQ(closed, (std::vector<int>{0, 7, 8}));
}

// Out closes what is held and lets a function write a new handle in place,
// as the system's functions with an out parameter do.
TEST_F(UniqueHandle, OutReceivesANewHandle) {
    int a = 1, b = 2;
    {
        TPointerHandle owner(&a);
        *owner.Out() = &b;
        EXPECT_EQ(closed, std::vector<int>{1});
        EXPECT_EQ(owner.Get(), &b);
        TPointerHandle none;
        *none.Out() = nullptr;  // a function that failed leaves it empty
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(closed, (std::vector<int>{1, 2}));
}

}  // namespace
