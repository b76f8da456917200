/*
 * Loads the start-up settings from a scratch folder and checks the order in which they apply:
 * defaults, then the configuration file, then the time zone.
 */
#include "scheduler/startup_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/civil_time.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

TEST(StartupSettings, DefaultsThenTheFileThenTheZone)
{
    testing::ScratchDir dir;
    testing::FakeHost fake(1719835200);  // 2024-07-01 12:00 UTC, daylight saving in force
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    dir.write("quorvelC.cfg", "beforeAOS=45\n");
    StartupSettings settings;
    // A leftover value that must give way to the default 30, since the file does not set it.
    settings.config.beforeLOS = 1;
    auto host = fake.host();
    ASSERT_EQ(loadStartupSettings(host, false, 'C', settings), kConfigRead);
    EXPECT_EQ(settings.config.beforeAOS, 45);
    EXPECT_EQ(settings.config.beforeLOS, 30);
    // Seconds west of UTC with daylight saving counted: 5 hours less 1 is 14400.
    EXPECT_EQ(settings.zone.tzOffset, 4 * 3600);
    ::setenv("TZ", "UTC", 1);
    // Later tests in this process would otherwise keep the Eastern zone.
    platform::reloadTimeZone();
}

TEST(StartupSettings, MissingFileIsFatalForTheCaller)
{
    testing::ScratchDir dir;
    testing::FakeHost fake;
    // The error box waits for a key.
    fake.keyboard.keyAfter(10, ' ');
    StartupSettings settings;
    auto host = fake.host();
    EXPECT_EQ(loadStartupSettings(host, false, 0, settings), kConfigMissing);
    EXPECT_STREQ(kConfigNotFoundMessage, "\nQuorvel configuration file not found");
}

}  // namespace
}  // namespace quorvel::scheduler
