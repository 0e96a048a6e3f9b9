// A check that no test leaves a replaceable global changed: each watched
// global is described when a test starts and again when it has ended (its
// fixture destroyed); a test after which a description differs fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Describes a function object by what it holds: nothing, the type of the
// callable (each lambda has a type of its own) and, for a plain function,
// its address. A test that puts back the value it kept leaves the same
// description; one that assigns a lambda of its own does not.
template <class Signature>
std::string DescribeFunction(const std::function<Signature>& f) {
    if (!f) return "empty";
    std::ostringstream out;
    out << f.target_type().name();
    if (const auto* plain = f.template target<Signature*>())
        out << " at " << reinterpret_cast<std::uintptr_t>(reinterpret_cast<const void*>(*plain));
    return out.str();
}

// A listener that fails the test which leaves a watched global changed.
class TGlobalsCheck : public ::testing::EmptyTestEventListener {
public:
    using TDescriber = std::function<std::string()>;

    // Watches a global under a name the failure reports.
    void Watch(std::string name, TDescriber describe) {
        globals_.push_back({std::move(name), std::move(describe), std::string()});
    }

    void OnTestStart(const ::testing::TestInfo&) override {
        for (TGlobal& g : globals_) g.atStart = g.describe();
    }

    // Runs after the fixture's destructor and before the result is printed,
    // so the failure counts for the test that left the global changed.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (TGlobal& g : globals_) {
            const std::string now = g.describe();
            if (now != g.atStart) {
                ADD_FAILURE() << g.name << " was left changed by this test (" << g.atStart << " became " << now
                              << "); replace it through a scoped override";
            }
        }
    }

    // Appends a check to the listeners of this binary's tests and returns it
    // for the globals to watch (the listeners own it).
    static TGlobalsCheck& Install() {
        auto* check = new TGlobalsCheck;
        ::testing::UnitTest::GetInstance()->listeners().Append(check);
        return *check;
    }

private:
    struct TGlobal {
        std::string name;
        TDescriber describe;
        std::string atStart;
    };
    std::vector<TGlobal> globals_;
};

}  // namespace testing_support
