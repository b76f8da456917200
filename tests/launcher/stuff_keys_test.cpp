/*
 * Pins the text of the stuffit command lines built for the Pg and Pb targets, from single delay
 * entries up to whole lines. passArguments() supplies one fixed set of arguments in which only the
 * mode varies, and the current time is passed in as a number, so each expected line can be worked
 * out by hand. The last test covers the step before that, where raw argument strings are parsed
 * into the same LauncherArguments.
 */
#include <gtest/gtest.h>

#include "launcher/launcher_arguments.h"
#include "launcher/stuff_keys.h"

namespace quorvel::launcher {
namespace {

// Below a minute the delay is plain seconds; from 60 on it is minutes and two-digit seconds, so 65
// gives +1:05. Zero and negative delays give no entry at all.
TEST(FormatDelay, SecondsMinutesAndNothing)
{
    struct Case {
        std::int64_t seconds;
        int key;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 73, ""}, Case{-5, 73, ""}, Case{1, 13, "+1 13 "}, Case{59, 73, "+59 73 "}, Case{60, 13, "+1:00 13 "},
          Case{65, 13, "+1:05 13 "}, Case{605, 13, "+10:05 13 "}, Case{171, 13, "+2:51 13 "}})
        EXPECT_EQ(formatDelay(c.seconds, c.key), c.text) << c.seconds;
}

TEST(FormatQuitDelay, EndsWithQuitKeyAndLineFeed)
{
    EXPECT_EQ(formatQuitDelay(90), "+1:30 'Q'\n");
    EXPECT_EQ(formatQuitDelay(5), "+5 'Q'\n");
    EXPECT_EQ(formatQuitDelay(605), "+10:05 'Q'\n");
    EXPECT_EQ(formatQuitDelay(0), "");
}

LauncherArguments passArguments(char mode)
{
    LauncherArguments a;
    a.mode = mode;
    a.endTime = "12:34:56";
    a.injectI = 30;
    a.abortIdleSeconds = 90;
    // 200 seconds after the now of 1000 used below: less the 30 of injectI, plus 1, that puts the
    // Enter key (13) at 171 seconds, written +2:51.
    a.nextStart = 1000 + 200;
    return a;
}

TEST(StuffitCommandLine, ByModeAndProgram)
{
    const std::int32_t now = 1000;
    const std::string idleTrigger = "F1,25,30,'DIR: Up-To-Date  AUTO: Idle' ";
    struct Case {
        StuffTarget target;
        char mode;
        std::string line;
    };
    for (const Case& c : {
             Case{StuffTarget::Pg, 'L', "stuffit =12:34:56 27"},
             Case{StuffTarget::Pg, 'I', "stuffit =12:34:56 27"},
             Case{StuffTarget::Pb, 'A', "stuffit =12:34:56 'Q'"},
             Case{StuffTarget::Pb, 'I', "stuffit +30 73 +2:51 13 " + idleTrigger + "+1:30 'Q'\n"},
             Case{StuffTarget::Pb, 'L', "stuffit +30 73 \n"},
             Case{StuffTarget::Pb, 'X', "stuffit "},
             Case{StuffTarget::Pb, 'N', ""},
             Case{StuffTarget::Pg, 'N', ""},
         })
        EXPECT_EQ(stuffitCommandLine(c.target, passArguments(c.mode), now), c.line) << c.mode;
}

TEST(StuffitCommandLine, IdleModeWithoutTimeForEnterBeforeTheNextPass)
{
    LauncherArguments a = passArguments('I');
    a.nextStart = 1000 + 30;  // the first key comes no earlier than the next pass
    EXPECT_EQ(stuffitCommandLine(StuffTarget::Pb, a, 1000),
              "stuffit +30 73 F1,25,30,'DIR: Up-To-Date  AUTO: Idle' +1:30 'Q'\n");
    a.nextStart = 1000 + 31;
    EXPECT_EQ(stuffitCommandLine(StuffTarget::Pb, a, 1000),
              "stuffit +30 73 +2 13 F1,25,30,'DIR: Up-To-Date  AUTO: Idle' +1:30 'Q'\n");
    a.nextStart = INT32_MIN;  // nonsense from the command line is only a pass without an Enter
    EXPECT_EQ(stuffitCommandLine(StuffTarget::Pb, a, 1700000000),
              "stuffit +30 73 F1,25,30,'DIR: Up-To-Date  AUTO: Idle' +1:30 'Q'\n");
    // The gap of 3847483647 seconds does not fit a signed 32-bit integer, so it must be computed
    // wider: less 30, plus 1, it holds 64124726 whole minutes.
    a.nextStart = INT32_MAX;
    EXPECT_EQ(stuffitCommandLine(StuffTarget::Pb, a, -1700000000).substr(0, 25), "stuffit +30 73 +64124726:");
}

TEST(LauncherArguments, DecimalsStopAtTheFirstOtherCharacterAndWrapToTheirWidth)
{
    EXPECT_EQ(readDecimal("123abc"), 123u);
    EXPECT_EQ(readDecimal(""), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(readDecimal(" -5")), -5);
    LauncherArguments a;
    ASSERT_TRUE(
        parseLauncherArguments({"Lx", "01:02:03", "1700000100", "70000", "5x", "1", "1700000999", "2000ms", "1"}, a));
    EXPECT_EQ(a.mode, 'L');
    EXPECT_EQ(a.endTime, "01:02:03");
    EXPECT_EQ(a.stopTime, 1700000100);
    EXPECT_EQ(a.injectI, 4464);  // 70000 in 16 bits
    EXPECT_EQ(a.maxPgCycles, 5);
    EXPECT_EQ(a.nextStart, 1700000999);
    EXPECT_EQ(a.keyWaitMs, 2000);
    EXPECT_EQ(a.renameXulToOut, 1);
    // Eight strings are one short of the nine accepted above.
    EXPECT_FALSE(parseLauncherArguments({"L", "01:02:03", "1", "2", "3", "4", "5", "6"}, a));
}

}  // namespace
}  // namespace quorvel::launcher
