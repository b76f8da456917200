// The serial keys on a station without a usable port: each says why in
// its box and the main loop goes on; Ctrl-L with no name does nothing.
#include <gtest/gtest.h>

#include "host/keyboard.h"
#include "scheduler/driver_side.h"
#include "support/command_test_support.h"

namespace quorvel::scheduler {
namespace {

namespace key = platform::key;

class SerialCommands : public testing::CommandFixture {};

TEST_F(SerialCommands, EachKeyReportsAMissingPortAndGoesOn)
{
    for (int k : {int{'h'}, int{'w'}, int{'z'}, int{'t'}, key::ctrl('t')}) {
        keyboard.shots.clear();
        EXPECT_EQ(press(k), LoopExit::none) << k;
        EXPECT_TRUE(keyboard.shown("Error #2, could not open com port")) << k;
    }
    EXPECT_TRUE(commands.lines.empty());
}

TEST_F(SerialCommands, TrackingAsksForTheSatelliteAndAnEmptyAnswerDoesNothing)
{
    keyboard.type("\r");
    EXPECT_EQ(press(key::ctrl('l')), LoopExit::none);
    EXPECT_TRUE(keyboard.shown("Enter desired satellite name to track with TrakBox?"));
    EXPECT_FALSE(keyboard.shown("could not open"));

    keyboard.type("AO-7\r");
    EXPECT_EQ(press(key::ctrl('l')), LoopExit::none);
    EXPECT_TRUE(keyboard.shown("Error, could not open TrakBox comm port"));
}

// The start of a run ends with the TrakBox's stop and park when they are
// asked for (stopTBAtStart, parkTBAtStart): without a port, each says so.
TEST_F(SerialCommands, TheStartOfARunStopsAndParksTheTrakBoxWhenAsked)
{
    parkAtStart(station);
    EXPECT_FALSE(keyboard.shown("could not open"));
    for (bool stop : {true, false}) {
        keyboard.shots.clear();
        station.config.stopTBAtStart = stop ? 1 : 0;
        station.config.parkTBAtStart = stop ? 0 : 1;
        parkAtStart(station);
        EXPECT_TRUE(keyboard.shown("Error, could not open TrakBox comm port")) << stop;
    }
    EXPECT_TRUE(commands.lines.empty());
}

}  // namespace
}  // namespace quorvel::scheduler
