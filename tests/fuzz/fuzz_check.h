// What a fuzz target does when an input breaks a rule: it names the rule and
// aborts, which the fuzzing engine reports with the input.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char* what) {
    std::fprintf(stderr, "broken rule: %s\n", what);
    std::abort();
}

inline void FuzzCheck(bool holds, const char* what) {
    if (!holds) FuzzFail(what);
}
