/*
 * Tests the correction of a drifting hardware clock: clockAdjust reads it, works out the whole
 * seconds due since a stored reference, sets the program's clock and moves the reference on. The
 * fixture gives each test a scratch directory for the record and fakes for the host and the
 * hardware clock, and BoxWatcher records what the screen showed during waits. Expected times are
 * the hardware reading plus 1 for the tick, plus the correction, plus 2 where a notice is
 * displayed first.
 */
#include "console/clock_upkeep.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/time_text.h"
#include "support/fake_hardware_clock.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::console {
namespace {

using testing::FakeHardwareClock;
using testing::FakeHost;
using testing::ScratchDir;

constexpr std::int32_t kReference = 1700000000;  // 0x6553F100

// The keyboard of the fake host, which also keeps the screen's text at every
// wait: the boxes are read there, before they are cleared.
class BoxWatcher : public platform::Keyboard {
public:
    explicit BoxWatcher(FakeHost& fake) : fake_(fake) {}
    bool keyAvailable() override { return fake_.keyboard.keyAvailable(); }
    int readKey() override { return fake_.keyboard.readKey(); }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        std::string text;
        // The newline after each row keeps a search from matching text that runs from one row into
        // the next.
        for (int row = 1; row <= platform::kScreenRows; ++row) text += fake_.screen.rowText(row) + "\n";
        screens.push_back(text);
        return fake_.keyboard.waitForKeyOrTimeout(timeoutMs);
    }
    // Searches the snapshots of all waits since the last clear, so a false result means the text
    // was on screen at none of them.
    bool anyShows(const std::string& part) const
    {
        for (const std::string& s : screens)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> screens;

private:
    FakeHost& fake_;
};

class ClockUpkeep : public ::testing::Test {
protected:
    // One correction with the hardware clock reading hw; returns what
    // clockAdjust returned. The clock is set one second later, after the tick.
    int adjustAt(std::int32_t hw, std::int16_t rate, bool debug = false)
    {
        // Boxes of an earlier correction in the same test would otherwise satisfy or spoil the
        // checks on this one.
        watcher.screens.clear();
        hardware.showTime(hw);
        // The watcher takes the keyboard's place here; tests that use fake.host() directly do not
        // go through it and record no screens.
        platform::Host host{fake.screen, watcher, fake.clock, fake.speaker, fake.commands};
        return clockAdjust(host, ConsoleStyle{}, hardware, rate, debug);
    }
    void writeReference(std::int32_t time, std::int16_t rate)
    {
        dir.write(kClockAdjustFileName, encodeClockAdjustRecord({time, rate}));
    }
    std::string reference(std::int32_t time, std::int16_t rate) const { return encodeClockAdjustRecord({time, rate}); }
    // 0 means the clock was not set, which cannot be mistaken for the expected times near
    // kReference.
    std::int32_t lastSet() const { return fake.clock.setTimes.empty() ? 0 : fake.clock.setTimes.back(); }

    ScratchDir dir;
    // Declared ahead of hardware and watcher, which are built from it: members are initialised in
    // order of declaration.
    FakeHost fake;
    FakeHardwareClock hardware{fake.clock};
    BoxWatcher watcher{fake};
};

TEST_F(ClockUpkeep, RecordIsSixLittleEndianBytes)
{
    // The length is given because the text holds zero bytes, and the first would otherwise end the
    // string.
    EXPECT_EQ(encodeClockAdjustRecord({kReference, 10}), std::string("\x00\xF1\x53\x65\x0A\x00", 6));
    EXPECT_EQ(encodeClockAdjustRecord({-2, -3}), std::string("\xFE\xFF\xFF\xFF\xFD\xFF", 6));
}

TEST_F(ClockUpkeep, FirstCorrectionCreatesTheReference)
{
    ASSERT_EQ(adjustAt(kReference, 10), 0);
    // The reference is the hardware reading itself, not the time one second later to which the
    // clock is set.
    EXPECT_EQ(dir.read(kClockAdjustFileName), std::string("\x00\xF1\x53\x65\x0A\x00", 6));
    EXPECT_EQ(lastSet(), kReference + 1);
    EXPECT_TRUE(watcher.anyShows("Adjusted hardware clock by 0 seconds."));
    EXPECT_FALSE(watcher.anyShows("Last adjustment"));
}

TEST_F(ClockUpkeep, RateTenAddsTwoSecondsAfter20000AndCarriesTheRemainder)
{
    // A rate of 10 seconds a day makes one second due every 86400 / 10 = 8640 seconds. 20000 /
    // 8640 gives 2, and the reference moves by 2 * 8640 = 17280, so the remaining 2720 seconds
    // count toward the next correction.
    writeReference(kReference, 10);
    ASSERT_EQ(adjustAt(kReference + 20000, 10), 0);
    EXPECT_EQ(lastSet(), kReference + 20000 + 1 + 2);
    EXPECT_EQ(dir.read(kClockAdjustFileName), reference(kReference + 17280, 10));
    EXPECT_TRUE(watcher.anyShows("- Set dos clock to " + dateText(kReference + 20003) + " from Hardware clock."));
    EXPECT_TRUE(watcher.anyShows("- Adjusted hardware clock by 2 seconds."));
    EXPECT_TRUE(watcher.anyShows("- Last adjustment to hardware clock was made on:"));
    EXPECT_TRUE(watcher.anyShows("                   " + dateText(kReference)));

    ASSERT_EQ(adjustAt(kReference + 22000, 10), 0);  // 4720 s after the moved reference
    EXPECT_EQ(lastSet(), kReference + 22000 + 1);
    EXPECT_EQ(dir.read(kClockAdjustFileName), reference(kReference + 17280, 10));
    EXPECT_TRUE(watcher.anyShows("Adjusted hardware clock by 0 seconds."));
}

TEST_F(ClockUpkeep, RatesAndTheirIntervals)
{
    // The interval is 86400 divided by the rate's magnitude, in whole seconds: 86400 / 20000 =
    // 4.32 counts as 4, so 10 seconds give 2 corrections and move the reference by 8. The rate's
    // sign becomes the correction's. The magnitude of -32768 does not fit 16 bits, so it needs a
    // wider type. The last case stops one second short of its interval.
    struct Case {
        std::int16_t rate;
        std::int32_t after;
        std::int32_t correction;
        std::int32_t newReference;
    } cases[] = {
        {-3, 86400, -3, kReference + 86400},  // interval 28800
        {20000, 10, 2, kReference + 8},       // interval 4
        {-32768, 7, -3, kReference + 6},      // interval 2
        {1, 86399, 0, kReference},            // interval a whole day
    };
    for (const Case& c : cases) {
        writeReference(kReference, c.rate);
        ASSERT_EQ(adjustAt(kReference + c.after, c.rate), 0);
        EXPECT_EQ(lastSet(), kReference + c.after + 1 + c.correction) << c.rate;
        EXPECT_EQ(dir.read(kClockAdjustFileName), reference(c.newReference, c.rate)) << c.rate;
    }
}

TEST_F(ClockUpkeep, StaleOrBackwardReferenceIsRenewedWithoutCorrection)
{
    // 259200 seconds are three days, the first age that counts as too old; the second reading lies
    // one second before the reference.
    for (std::int32_t hw : {kReference + 259200, kReference - 1}) {
        writeReference(kReference, 10);
        ASSERT_EQ(adjustAt(hw, 10), 0);
        EXPECT_EQ(lastSet(), hw + 2 + 1);  // the notice stays 2 s, then the tick
        EXPECT_EQ(dir.read(kClockAdjustFileName), reference(hw, 10));
        EXPECT_TRUE(watcher.anyShows("Last time adjust too long ago, no adjustment made."));
        EXPECT_TRUE(watcher.anyShows("Next adjustment in 8640 seconds"));
        EXPECT_TRUE(watcher.anyShows("Adjusted hardware clock by 0 seconds."));
        EXPECT_FALSE(watcher.anyShows("Last adjustment to"));
    }
    // One second under three days is still corrected: 259199 / 8640 gives 29, just short of 30.
    writeReference(kReference, 10);
    adjustAt(kReference + 259199, 10);
    EXPECT_FALSE(watcher.anyShows("too long ago"));
    EXPECT_EQ(lastSet(), kReference + 259199 + 1 + 29);
}

TEST_F(ClockUpkeep, ChangedRateOrUnreadableRecordStartsAFreshReference)
{
    // A valid record made for another rate, one cut to three bytes, and an empty file. Had any
    // been used at rate 10, the 20000 seconds would have added 2 to the time set.
    for (std::string content : {reference(kReference, 5), std::string("\x00\xF1\x53", 3), std::string()}) {
        dir.write(kClockAdjustFileName, content);
        ASSERT_EQ(adjustAt(kReference + 20000, 10), 0);
        EXPECT_EQ(lastSet(), kReference + 20001);
        EXPECT_EQ(dir.read(kClockAdjustFileName), reference(kReference + 20000, 10));
    }
}

// A rate of 0 gives no interval to divide by, so no reference is kept and no file appears.
TEST_F(ClockUpkeep, RateZeroOnlySetsTheClock)
{
    ASSERT_EQ(adjustAt(kReference, 0), 0);
    EXPECT_EQ(lastSet(), kReference + 1);
    EXPECT_FALSE(dir.exists(kClockAdjustFileName));
    EXPECT_TRUE(watcher.anyShows("Adjusted hardware clock by 0 seconds."));
}

TEST_F(ClockUpkeep, DebugLineForEveryCorrection)
{
    writeReference(kReference, 10);
    adjustAt(kReference + 20000, 10, true);
    adjustAt(kReference + 22000, 10, true);  // no correction, no line
    // The line carries the hardware reading, without the tick or the correction. Comparing the
    // whole file shows that the second call added nothing.
    EXPECT_EQ(dir.read(kDebugFileName), "Clock update: added 2 seconds @ " + dateText(kReference + 20000) + "\r\n");
}

TEST_F(ClockUpkeep, RefusedClockSettingIsReportedAndNothingIsRecorded)
{
    writeReference(kReference, 10);
    fake.clock.refuseSetTime = EPERM;
    EXPECT_EQ(adjustAt(kReference + 20000, 10, true), EPERM);
    EXPECT_TRUE(fake.clock.setTimes.empty());
    // The time named is the one that was refused, tick and correction included: 20000 + 1 + 2.
    EXPECT_TRUE(watcher.anyShows("Could not set dos clock to " + dateText(kReference + 20003) + ":"));
    EXPECT_TRUE(watcher.anyShows("no permission to set the system clock."));
    EXPECT_FALSE(watcher.anyShows("Adjusted hardware clock"));
    EXPECT_EQ(dir.read(kClockAdjustFileName), reference(kReference, 10));  // the correction is still due
    EXPECT_FALSE(dir.exists(kDebugFileName));

    // The same reading again, now accepted, gets the full 2 seconds: the failed attempt neither
    // used up the correction nor doubled it.
    fake.clock.refuseSetTime = 0;
    ASSERT_EQ(adjustAt(kReference + 20000, 10), 0);
    EXPECT_EQ(lastSet(), kReference + 20003);
}

TEST_F(ClockUpkeep, UnreadableHardwareClockFallsBackToTheProgramClock)
{
    hardware.broken = true;
    std::int32_t now = fake.clock.now();
    platform::Host host = fake.host();
    EXPECT_EQ(readHardwareClock(host, hardware, false), now);
    // Waiting for the tick works on the program's clock too, ending in its next second.
    EXPECT_EQ(readHardwareClock(host, hardware, true), now + 1);
}

TEST_F(ClockUpkeep, WaitForTickSleepsToTheNextSecond)
{
    fake.clock.advanceMs(250);
    hardware.showTime(kReference);
    std::int64_t start = fake.clock.milliseconds();
    platform::Host host = fake.host();
    EXPECT_EQ(readHardwareClock(host, hardware, true), kReference + 1);
    EXPECT_EQ(fake.clock.milliseconds() - start, 750);
    // 80 reads in 750 ms is one in about 9 ms, so the wait has to sleep between reads and not
    // spin.
    EXPECT_LE(hardware.reads, 80);

    hardware.ahead = 0;
    // A clock that does not advance: the wait has to give up within 1.5 seconds and return the
    // reading it has.
    class Stuck : public platform::HardwareClock {
    public:
        std::optional<std::int32_t> read() override { return 5; }
    } stuck;
    start = fake.clock.milliseconds();
    EXPECT_EQ(readHardwareClock(host, stuck, true), 5);
    EXPECT_LE(fake.clock.milliseconds() - start, 1500);
}

TEST_F(ClockUpkeep, GarbageRecordsNeverOverflow)
{
    // The lowest value puts the elapsed time at 3847483648 seconds, beyond 32 bits, and the
    // highest makes it negative. Both have to end as a stale reference, with no correction. The
    // lowest is written as a subtraction because 2147483648 is no int literal.
    for (std::int32_t stored : {2147483647, -2147483647 - 1}) {
        writeReference(stored, 10);
        ASSERT_EQ(adjustAt(kReference, 10), 0);
        EXPECT_EQ(lastSet(), kReference + 2 + 1);  // after the "too long ago" notice
        EXPECT_EQ(dir.read(kClockAdjustFileName), reference(kReference, 10));
    }
}

}  // namespace
}  // namespace quorvel::console
