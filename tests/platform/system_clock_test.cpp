#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel::platform {
namespace {

// QUORVEL_START texts: the two documented forms, and what is no instant.
TEST(StartInstant, IsoUtcOrCalendarSecondsAndNothingElse)
{
    struct Case {
        std::string text;
        std::optional<std::int64_t> instant;
    };
    const Case cases[] = {
        {"2024-03-01T18:00:00Z", 1709316000},
        {"2024-03-01T18:00:00", 1709316000},
        {"1970-01-01T00:00:00Z", 0},
        {"2038-01-19T03:14:07Z", 2147483647},
        {"@1709316000", 1709316000},
        {"@-86400", -86400},
        {"@0", 0},
        // not an instant: the program clock then runs on host time
        {"", std::nullopt},
        {"@", std::nullopt},
        {"@12x", std::nullopt},
        {"@2147483648", std::nullopt},
        {"@99999999999999999999999", std::nullopt},
        {"@-99999999999999999999999", std::nullopt},
        {"2038-01-19T03:14:08Z", std::nullopt},
        {"9999-12-31T23:59:59Z", std::nullopt},
        {"2024-13-01T18:00:00Z", std::nullopt},
        {"2024-03-01 18:00:00Z", std::nullopt},
        {"2024-03-01T18:00:00+01", std::nullopt},
        {"2024-3-1T18:00:00Z", std::nullopt},
        {"2024-03-01T18:00", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseStartInstant(c.text), c.instant) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace quorvel::platform
