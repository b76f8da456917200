/*
 * Sounds the alarm on a station with a single pass, AO-10, and checks what was recorded: tones
 * with their start on the fake clock, or the command line of an external program. beepMode selects
 * the kind: the siren unless set, Morse for 1, the program for 2. Each test changes the station's
 * configuration first and then calls soundAlarm directly or through the keys of the commands,
 * which share one mute switch.
 */
#include "scheduler/alarm.h"

#include <gtest/gtest.h>

#include "support/command_test_support.h"
#include "support/schedule_test_support.h"

namespace quorvel::scheduler {
namespace {

using testing::makePass;

class Alarm : public testing::CommandFixture {
protected:
    Alarm() { station.list.passes = {makePass("AO-10", testing::kCommandTestStart + 60, 900)}; }
    const std::vector<testing::RecordingSpeaker::Tone>& tones() const { return speaker.tones; }
};

TEST_F(Alarm, SirenSweepsUpAndDownInStepsOfTheBeepSpeed)
{
    station.config.numberBeepCycles = 2;
    station.config.beepSpeed = 10;
    std::int64_t start = clock.milliseconds();
    EXPECT_EQ(soundAlarm(station, runner), 0);
    ASSERT_EQ(tones().size(), 40u);
    std::vector<int> cycle;
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(tones()[i].durationMs, 10);
        EXPECT_EQ(tones()[i].frequency, tones()[i + 20].frequency);
        cycle.push_back(tones()[i].frequency);
    }
    // Ten steps of 125 go up from 100 to 1225, then ten go down from 1350 to 225. A tone lasts 100
    // ms / beepSpeed, here 10 ms, so 20 of them make the 200 ms of a cycle.
    EXPECT_EQ(cycle.front(), 100);
    EXPECT_EQ(cycle[9], 1225);
    EXPECT_EQ(cycle[10], 1350);
    EXPECT_EQ(cycle[19], 225);
    EXPECT_EQ(tones()[20].startMs - start, 200);  // one cycle takes 0.2 s
    EXPECT_EQ(clock.milliseconds() - start, 400);
    EXPECT_FALSE(speaker.sounding());
}

TEST_F(Alarm, BeepSpeedZeroCountsAsOne)
{
    station.config.numberBeepCycles = 1;
    station.config.beepSpeed = 0;
    soundAlarm(station, runner);
    ASSERT_EQ(tones().size(), 20u);
    EXPECT_EQ(tones()[0].durationMs, 100);
}

TEST_F(Alarm, CommandIMutesTheAlarmUntilPressedAgain)
{
    station.config.numberBeepCycles = 1;
    press('i');
    // A muted alarm returns 0, just like one that was played to its end.
    EXPECT_EQ(soundAlarm(station, runner), 0);
    press('b');  // the alarm test is silent too
    EXPECT_TRUE(tones().empty());
    press('i');
    press('b');
    EXPECT_EQ(tones().size(), 20u);
}

TEST_F(Alarm, MorseSendsThePassNameAndAKeyStopsIt)
{
    station.config.beepMode = 1;
    EXPECT_EQ(soundAlarm(station, runner), 0);
    ASSERT_EQ(tones().size(), 20u);  // .- --- -...- .---- -----
    EXPECT_EQ(tones()[0].frequency, 800);
    EXPECT_EQ(tones()[0].durationMs, 50);
    EXPECT_EQ(tones()[1].durationMs, 150);
    // Between letters one mark and four spaces of silence (50 + 4 x 75 ms).
    EXPECT_EQ(tones()[2].startMs - (tones()[1].startMs + 150), 350);
    EXPECT_EQ(tones()[1].startMs - (tones()[0].startMs + 50), 50);  // one mark within a letter

    speaker.tones.clear();
    // The key comes 10 ms into the first mark, but sending stops only after a whole letter. The
    // result 1 reports the key, which is left in the keyboard.
    keyboard.keyAfter(10, 'q');
    EXPECT_EQ(soundAlarm(station, runner), 1);
    EXPECT_EQ(tones().size(), 2u);  // the A is finished, then the sending stops
    EXPECT_TRUE(keyboard.keyAvailable());

    // The waiting key has to be taken out first, or it would stop the next alarm too.
    keyboard.readKey();
    speaker.tones.clear();
    station.config.cwFreq = 0;
    EXPECT_EQ(soundAlarm(station, runner), 0);
    EXPECT_TRUE(tones().empty());
}

TEST_F(Alarm, ExternalProgramGetsTheNameAndSuffix)
{
    station.config.beepMode = 2;
    station.config.externalBeepPath = "siren.bat";
    station.suffix = 'B';
    screen.setCursorVisible(false);
    bool cursorShown = false;
    // The cursor is looked at while the program runs: it must be visible then and hidden again
    // afterwards, as it was before.
    commands.onRun = [&](const std::string&) {
        cursorShown = screen.cursorVisible();
        return 0;
    };
    EXPECT_EQ(soundAlarm(station, runner), 0);
    // Without a suffix the underscore stays at the end of the name.
    station.suffix = 0;
    soundAlarm(station, runner);
    EXPECT_EQ(commands.lines, (std::vector<std::string>{"siren.bat AO-10_B", "siren.bat AO-10_"}));
    EXPECT_TRUE(cursorShown);
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.rowText(4, 1, 26).substr(0, 21), "Commands Page 1 of 5:");  // the panel is back
    EXPECT_EQ(screen.cellAt(27, 1).ch, 0xC9);                                    // and the pass window

    // With no program configured nothing is run, and the siren does not step in.
    station.config.externalBeepPath.clear();
    soundAlarm(station, runner);
    EXPECT_EQ(commands.lines.size(), 2u);
    EXPECT_TRUE(tones().empty());
}

}  // namespace
}  // namespace quorvel::scheduler
