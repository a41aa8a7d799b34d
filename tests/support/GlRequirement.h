#pragma once
// Picture tests need a GL context. On a developer's machine without one they skip; in CI (CI=true)
// or with BEXMOOR_REQUIRE_GL=1 they fail, so a run cannot pass with the renderer untested.

#include <gtest/gtest.h>

#include <string>

namespace bextest {

// True when a missing GL context must fail the test instead of skipping it.
bool GlRequired();

}  // namespace bextest

// Ends the current test (or fixture set-up) when `window` is null: a failure when GL is required, else a skip.
#define BEX_REQUIRE_GL(window, why)                                                                 \
    do {                                                                                            \
        if (!(window)) {                                                                            \
            if (::bextest::GlRequired()) FAIL() << "no GL context, and CI requires one: " << (why); \
            GTEST_SKIP() << "no GL context: " << (why);                                             \
        }                                                                                           \
    } while (false)
