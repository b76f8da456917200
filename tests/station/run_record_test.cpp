/*
 * Tests the small files through which runs of a pass are counted and reported. checkPassRun reads
 * and rewrites quorvel.dat, looks at exitinfo.dat when a repeat would run into the next pass, and
 * answers with a run number, or 0 when the pass must not run. The tests prepare those files byte
 * by byte, make the call, and compare both the answer and the bytes left behind. The remaining
 * tests cover the exit info record itself, the last-run text built from quorvel.dat, the console
 * state in quorvel3.dat and the lines appended to the pass log.
 */
#include "station/run_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "station/console_state.h"
#include "station/exit_info.h"
#include "station/pass_file.h"
#include "station/pass_log.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::localInstant;
using testing::makePass;
using testing::ScratchDir;
using testing::WatchedHost;

std::string le32(std::int32_t v)
{
    std::string out;
    platform::putI32(out, v);
    return out;
}

// A record is 16 bytes: six of name, four each for the pass's maximum time and the start of the
// run, two for the count. Exactly six bytes are copied from name6, so a five-letter name needs its
// zero written out, while CAR~20 fills the field without one.
std::string recordBytes(const char* name6, std::int32_t maxTime, std::int32_t start, std::int16_t count)
{
    std::string out(name6, 6);
    out += le32(maxTime) + le32(start);
    platform::putI16(out, count);
    return out;
}

// Two passes an hour apart, both satellites allowed two runs and open all day. AO-16 rises at
// 12:00:30 local time and sets 820 seconds later.
struct RunCheckTest : ::testing::Test {
    ScratchDir dir;
    WatchedHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    PriorityTable table;
    PassList list;
    std::string fatal;
    // The context works on these members themselves. Tests change list and table after
    // construction and expect the next check to see it, and the check reports back through
    // list.skipOnSave. The members it is built from must therefore be declared before it.
    RunCheckContext context{host, style, list, table};
    std::int32_t aos = localInstant(1995, 3, 3, 12, 0, 30);

    RunCheckTest()
    {
        table.entries.push_back(*parsePriorityLine("AO-16 5 2 1 10 0000-2359", 1, 3));
        table.entries.push_back(*parsePriorityLine("UO-22 3 2 1 10 0000-2359", 1, 3));
        list.passes = {makePass("AO-16", aos, 820, 45, 5), makePass("UO-22", aos + 3600, 600, 20, 3)};
    }
    // With record false the check only consults the record; with true it also counts a run and
    // stores now as its start.
    OrFatal<int> check(std::int32_t now, bool record, int pass = 0, int abortWhenIdle = 0)
    {
        OrFatal<int> result = checkPassRun(context, RunCheck{pass, now, abortWhenIdle, 30, record});
        // Kept here because the callers compare the result or ask isFatal() and then drop it.
        if (result.isFatal()) fatal = result.fatal().message;
        return result;
    }
};

TEST_F(RunCheckTest, CountsRunsUpToTheSatellitesMaximum)
{
    const PassRecord& pass = list.passes[0];
    EXPECT_EQ(check(aos - 30, true), 1);
    EXPECT_EQ(dir.read("quorvel.dat"), recordBytes("AO-16\0", pass.maxTime, aos - 30, 1));
    // Consulting gives the number of the run already stored, not the one that would come next.
    EXPECT_EQ(check(aos - 20, false), 1);  // consulted only
    EXPECT_EQ(check(aos + 100, true), 2);
    EXPECT_EQ(dir.read("quorvel.dat"), recordBytes("AO-16\0", pass.maxTime, aos + 100, 2));
    EXPECT_EQ(list.skipOnSave, -1);

    EXPECT_EQ(check(aos + 200, true), 0);  // maxRuns 2, no exitinfo.dat
    // A refused pass leaves its index in skipOnSave, where -1 means no pass is marked. The record
    // keeps the start and count of the second run.
    EXPECT_EQ(list.skipOnSave, 0);
    EXPECT_EQ(dir.read("quorvel.dat"), recordBytes("AO-16\0", pass.maxTime, aos + 100, 2));
    EXPECT_EQ(buildLastRunText(), "Last:   AO-16  2 12:02:10");
}

// A record belongs to a pass when satellite and maximum time both agree, the letters' case aside.
// Anything else, a file too short included, counts as no earlier run.
TEST_F(RunCheckTest, ARecordOfAnotherPassStartsTheCountAgain)
{
    const PassRecord& pass = list.passes[0];
    struct Case {
        std::string bytes;
        const char* why;
        int recorded;  // the consulted answer is 1 in every case
    };
    // The foreign records hold count 3, above the maximum of 2, so one wrongly taken for this pass
    // could not answer 1. The last case does belong to the pass, and its 1 rises to 2 when a run
    // is recorded.
    const Case cases[] = {
        {recordBytes("AO-16\0", pass.aos, aos - 86400, 3), "maximum at AOS", 1},
        {recordBytes("AO-16\0", pass.los, aos - 86400, 3), "maximum at LOS", 1},
        {recordBytes("AO-16\0", pass.maxTime - 86400, aos - 86400, 3), "yesterday's pass", 1},
        {recordBytes("UO-22\0", pass.maxTime, aos - 86400, 3), "other satellite", 1},
        {"AO-16", "short file", 1},
        {recordBytes("ao-16\0", pass.maxTime, aos - 86400, 1) + "trailing", "same pass, name in small letters", 2},
    };
    for (const Case& c : cases) {
        // Written anew for each case, since the recording call of the case before has replaced the
        // file.
        dir.write("quorvel.dat", c.bytes);
        EXPECT_EQ(check(aos - 30, false), 1) << c.why;
        EXPECT_EQ(dir.read("quorvel.dat"), c.bytes) << c.why;  // consulting writes nothing
        EXPECT_EQ(check(aos - 30, true), c.recorded) << c.why;
        std::string written = dir.read("quorvel.dat");
        // Skips the six name bytes and compares the other ten. The count is stored low byte first.
        EXPECT_EQ(written.substr(6, 10), le32(pass.maxTime) + le32(aos - 30) + char(c.recorded) + '\0') << c.why;
    }
}

TEST_F(RunCheckTest, OutsideTheRunWindowNothingRunsOrIsWritten)
{
    table.entries[0] = *parsePriorityLine("AO-16 5 2 1 10 1300-1400", 1, 3);
    // Neither -1 nor this pass's index 0, so the test can tell that a refusal by the run window
    // leaves the mark alone.
    list.skipOnSave = 1;
    EXPECT_EQ(check(aos - 30, true), 0);
    EXPECT_FALSE(dir.exists("quorvel.dat"));
    EXPECT_EQ(list.skipOnSave, 1);
    table.entries.erase(table.entries.begin());  // a satellite not in the table never runs either
    EXPECT_EQ(check(aos - 30, true), 0);
}

// The first look at a missing file answers 1 but stores 0. A second look then returns that stored
// 0, so a 0 from consulting need not mean the runs are used up. The first recorded run still
// becomes number 1.
TEST_F(RunCheckTest, MissingFileConsultedIsCreatedWithCountZero)
{
    EXPECT_EQ(check(aos - 60, false), 1);
    EXPECT_EQ(dir.read("quorvel.dat"), recordBytes("AO-16\0", list.passes[0].maxTime, aos - 60, 0));
    EXPECT_EQ(check(aos - 50, false), 0);  // the stored count
    EXPECT_EQ(check(aos - 30, true), 1);
}

TEST_F(RunCheckTest, UnwritableRecordIsFatal)
{
    // A directory under the record's name makes the last step fail. The record is first written to
    // a temporary file, and renaming a file onto a directory gives EISDIR.
    std::filesystem::create_directory(dir.path() / "quorvel.dat");
    EXPECT_TRUE(check(aos - 30, true).isFatal());
    EXPECT_EQ(fatal, std::string("quorvel.dat file could not be opened for write.\nrenaming .quorvel.dat.tmp: ") +
                         std::strerror(EISDIR) + "\n");
    EXPECT_TRUE(fake.watcher.anyShown("Error, could not open quorvel.dat for write"));
}

TEST_F(RunCheckTest, ARepeatThatTheNextPassWouldCutShortAsksExitInfo)
{
    // UO-22 (priority 3) overlaps AO-16 (priority 5) and is about to start.
    list.passes[1].aos = list.passes[0].los - 120;
    list.passes[1].los = list.passes[1].aos + 600;
    std::int32_t nextAos = list.passes[1].aos;
    // AO-16 sets at aos + 820, so UO-22 now rises at aos + 700. Its start point is 30 seconds
    // earlier and the limit another 2, at nextAos - 32. A check at nextAos - 30 is past the limit,
    // one at nextAos - 33 is not.
    std::int32_t late = nextAos - 30;  // later than the next start point - 2
    struct Case {
        const char* why;
        bool exitInfo;
        const char* root;
        std::int32_t handover;
        std::uint16_t status;
        std::int32_t now;
        int abortWhenIdle;
        int expected;
    };
    // Past the limit, and with abortWhenIdle set, the repeat is granted only in the case where
    // exitinfo.dat names the same satellite, has status 0 and gives a handover point no later than
    // the next start point.
    const Case cases[] = {
        {"no exitinfo.dat", false, "", 0, 0, late, 1, 0},
        {"Morvane left it running", true, "AO-16", nextAos - 30, 0, late, 1, 2},
        {"finished (status 3)", true, "AO-16", nextAos - 30, 3, late, 1, 0},
        {"next pass before the handover point", true, "AO-16", nextAos, 0, late, 1, 0},
        {"another satellite's record", true, "UO-22", nextAos - 30, 0, late, 1, 0},
        {"next start not near yet", false, "", 0, 0, nextAos - 33, 1, 2},
        {"not given up when idle", false, "", 0, 0, late, 0, 2},
    };
    for (const Case& c : cases) {
        // One run of two is used, so the maximum does not stand in the way and each 0 comes from
        // the coming pass.
        dir.write("quorvel.dat", recordBytes("AO-16\0", list.passes[0].maxTime, aos - 30, 1));
        // Clears what the previous case wrote; removing a file that is not there is no error.
        std::filesystem::remove(dir.path() / "exitinfo.dat");
        if (c.exitInfo) {
            ASSERT_TRUE(writeExitInfo(ExitInfoRecord{0, c.handover, c.root, c.status}));
        }
        // A refused case leaves 0 here, which would spoil the check of the next granted one.
        list.skipOnSave = -1;
        EXPECT_EQ(check(c.now, true, 0, c.abortWhenIdle), c.expected) << c.why;
        EXPECT_EQ(list.skipOnSave, c.expected ? -1 : 0) << c.why;
    }
}

// Even with abortWhenIdle set and no exitinfo.dat the second run is granted, because no pass
// follows. The maximum of two runs still holds.
TEST_F(RunCheckTest, TheLastPassHasNoNextPassToGiveWayTo)
{
    dir.write("quorvel.dat", recordBytes("UO-22\0", list.passes[1].maxTime, aos, 1));
    EXPECT_EQ(check(list.passes[1].aos, true, 1, 1), 2);
    EXPECT_EQ(check(list.passes[1].aos + 10, true, 1, 1), 0);  // runs used up
    EXPECT_EQ(list.skipOnSave, 1);
}

TEST_F(RunCheckTest, APassWhoseMaximumIsAfterMidnightKnowsItsOwnRecord)
{
    // Set before start is worked out, since both the instant and the run window depend on the
    // local zone.
    testing::ZoneGuard zone("CST6CDT,M3.2.0,M11.1.0");
    std::int32_t start = localInstant(2024, 1, 4, 23, 55, 0);
    PassList saved;
    saved.passes = {makePass("AO-16", start, 840, 40, 5)};  // maximum at 00:02:00
    // The pass goes through the pass file and back, so the runs are counted against the maximum
    // time as loaded, which lies on the day after AOS.
    ASSERT_FALSE(savePassFile(host, style, saved, start - 600, 0));
    ASSERT_EQ(loadPassFile(host, style, list, start - 600, kMaxPasses, 0), 1);
    EXPECT_EQ(check(start - 30, true), 1);
    EXPECT_EQ(check(start + 100, true), 2);
    EXPECT_EQ(check(start + 200, true), 0);
}

// Two four-byte numbers and nine bytes for root and status make 17, so the file of 16 bytes below
// is one short and is not read.
TEST(ExitInfo, RecordBytesAndTheRootRule)
{
    ScratchDir dir;
    ASSERT_TRUE(writeExitInfo(ExitInfoRecord{1000, -2, "AR-13", 0}));
    EXPECT_EQ(dir.read("exitinfo.dat"), le32(1000) + le32(-2) + std::string("AR-13\0\0\0\0", 9));
    ExitInfoRecord back;
    ASSERT_TRUE(readExitInfo(back));
    EXPECT_EQ(back.root, "AR-13");
    EXPECT_EQ(back.handoverPoint, -2);
    dir.write("exitinfo.dat", std::string(16, 'x'));
    EXPECT_FALSE(readExitInfo(back));

    EXPECT_TRUE(sameSatelliteRoot("AR-13", "CAR-13"));  // OSCAR-13: Morvane root and pass name
    EXPECT_TRUE(sameSatelliteRoot("ao-16", "AO-16"));
    EXPECT_TRUE(sameSatelliteRoot("CAR~2", "CAR~20") == false);
    // Being the end of the name is not enough: AR-13 is accepted for CAR-13, yet O-16 is refused
    // for AO-16. Two empty names do not match either.
    EXPECT_FALSE(sameSatelliteRoot("O-16", "AO-16"));
    EXPECT_FALSE(sameSatelliteRoot("", ""));
}

TEST(LastRunText, NoDataWithoutAWholeRecord)
{
    ScratchDir dir;
    EXPECT_EQ(buildLastRunText(), "Last: No Data");
    dir.write("quorvel.dat", "AO-16\0\1\2");
    EXPECT_EQ(buildLastRunText(), "Last: No Data");
    dir.write("quorvel.dat", recordBytes("CAR~20", 0, 3723, 12));
    // 3723 seconds are 1 * 3600 + 2 * 60 + 3. A six-letter name and a two-digit count fill their
    // columns.
    EXPECT_EQ(buildLastRunText(), "Last:  CAR~20 12 01:02:03");
}

// Two 16-bit numbers, low byte first. A missing file leaves the caller's values as they were.
TEST(ConsoleStateFile, KeptAcrossRunsAndIgnoredWhenBroken)
{
    ScratchDir dir;
    ConsoleState state{2, 0};
    loadConsoleState(state);
    EXPECT_EQ(state.commandPage, 2);
    saveConsoleState(ConsoleState{4, 1});
    EXPECT_EQ(dir.read("quorvel3.dat"), std::string("\x04\x00\x01\x00", 4));
    loadConsoleState(state);
    EXPECT_EQ(state.commandPage, 4);
    EXPECT_EQ(state.soundMuted, 1);
    // Three bytes are too few, and pages 5 and -1 are out of range while 4 was accepted above. A
    // bad page also keeps the stored mute flag from being taken over, so the state is loaded whole
    // or not at all.
    for (std::string bytes :
         {std::string("\x01\x00\x01", 3), std::string("\x05\x00\x00\x00", 4), std::string("\xff\xff\x00\x00", 4)}) {
        dir.write("quorvel3.dat", bytes);
        loadConsoleState(state);
        EXPECT_EQ(state.commandPage, 4);
        EXPECT_EQ(state.soundMuted, 1);
    }
}

TEST(PassLog, LineOfTheAo16Example)
{
    ScratchDir dir;
    WatchedHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    PassRecord pass = makePass("AO-16", localInstant(1995, 3, 3, 12, 0, 30), 820, 45, 5);
    std::int32_t now = localInstant(1995, 3, 3, 12, 0, 0);
    EXPECT_EQ(appendPassLog(host, style, 1, pass, now, 0), 0);
    // LOS is 12:00:30 plus 820 seconds, or 13:40, hence 12:14:10. Without an abort time the line
    // ends in a blank before the line break.
    const std::string line = "  1  AO-16 time=12:00:00 aos=12:00:30 los=12:14:10 date=03MAR95 el=45 \r\n";
    EXPECT_EQ(dir.read("pass.log"), line);

    // The abort time falls on the next day, so it is written with its own date. The comparison
    // below also shows that the first line is still there.
    pass.abortTime = localInstant(1995, 3, 4, 0, 5, 0);
    EXPECT_EQ(appendPassLog(host, style, 12, pass, now, 0), 0);
    EXPECT_EQ(
        dir.read("pass.log"),
        line + " 12  AO-16 time=12:00:00 aos=12:00:30 los=12:14:10 date=03MAR95 el=45 abort@ 00:05:00 04MAR95\r\n");

    EXPECT_EQ(appendPassLog(host, style, 1, pass, now, 'B'), 0);
    EXPECT_TRUE(dir.exists("passB.log"));
    // A directory cannot be opened for append, which brings the -1 and the error window.
    std::filesystem::create_directory(dir.path() / "passC.log");
    EXPECT_EQ(appendPassLog(host, style, 1, pass, now, 'C'), -1);
    EXPECT_TRUE(fake.watcher.anyShown("Error, could not open passC.log file for append"));
}

}  // namespace
}  // namespace quorvel::scheduler
