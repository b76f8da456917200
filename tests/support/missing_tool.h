// A test that needs a tool or a part of the machine it may lack (tmux, zip,
// Hamlib, curl, systemd-analyze, a UTF-8 locale, /dev/full). Without it a
// developer's run skips the test and says why; under CI=true, where
// scripts/install-deps has installed every tool, a missing one fails the test
// instead of letting it pass unseen. Use in a test body or SetUp.
#pragma once

#include <gtest/gtest.h>

namespace quorvel::testing {

// True when the CI variable is "true", as continuous integration sets it.
bool inContinuousIntegration();

}  // namespace quorvel::testing

#define QUORVEL_SKIP_IF_MISSING(missing, why)                                                                 \
    do {                                                                                                      \
        if (missing) {                                                                                        \
            if (::quorvel::testing::inContinuousIntegration())                                                \
                GTEST_FAIL() << why << " (CI=true: scripts/install-deps installs every tool the tests need)"; \
            GTEST_SKIP() << why;                                                                              \
        }                                                                                                     \
    } while (false)
