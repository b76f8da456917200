// QUORVEL_UNATTENDED's key wait: whole seconds from 1 to a day; anything
// else leaves the program waiting for the operator.
#include "platform/unattended_station.h"

#include <gtest/gtest.h>

namespace quorvel::platform {
namespace {

TEST(Unattended, KeyWaitOfTheEnvironment)
{
    EXPECT_EQ(unattendedKeyWaitSeconds("60"), 60);
    EXPECT_EQ(unattendedKeyWaitSeconds("1"), 1);
    EXPECT_EQ(unattendedKeyWaitSeconds("86400"), 86400);
    for (const char* refused : {"", "0", "-5", "86401", "60s", " 60", "1e3", "99999999999999999999"})
        EXPECT_EQ(unattendedKeyWaitSeconds(refused), std::nullopt) << refused;
}

}  // namespace
}  // namespace quorvel::platform
