/*
 * Writes track.bat for each way out of the main loop and compares the whole text, together with
 * the exitinfo.dat that goes with a Morvane pass. A test fills the priority table and the pass
 * list, calls write() and reads the result with track(). The table entry's program kind picks the
 * form of the lines, while the pass list gives the end of the pass and the start of the next.
 * Points in time are written as local clock text and as seconds since 1970, the latter usually
 * moved forward by the lead. The last tests put directories where files belong, to make the saves
 * fail.
 */
#include "scheduler/track_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "station/run_record.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::localInstant;
using testing::makePass;
using testing::ScratchDir;
using testing::WatchedHost;
using testing::ZoneGuard;

// A zone away from UTC, so a mix-up of local and UTC time would show in the expected text.
constexpr const char* kCentral = "CST6CDT,M3.2.0,M11.1.0";
// Follows the dravelon line and nothing else: spb.bat is called when dravelon ends with errorlevel
// 0, because "if errorlevel 1" is true for 1 and above.
constexpr const char* kPbLines = "if errorlevel 1 goto no_pb\r\ncall spb.bat\r\n:no_pb\r\n";

std::string num(std::int64_t value) { return std::to_string(value); }

SatellitePriority satellite(const std::string& name, int programKind)
{
    SatellitePriority entry;
    entry.satName = name;
    entry.priority = 1;
    entry.maxRuns = 3;
    entry.programKind = static_cast<std::int16_t>(programKind);
    entry.runEnd = 1439;
    return entry;
}

// The two points take bytes 0-7 and the root starts at byte 8. For "AR-13" that fills bytes 8-12,
// and the resize adds zeros up to 17, which also sets the status to 0. A root longer than 7
// characters would run into the status.
std::string exitInfoBytes(std::int32_t abortPoint, std::int32_t handoverPoint, const std::string& root)
{
    std::string bytes;
    platform::putI32(bytes, abortPoint);
    platform::putI32(bytes, handoverPoint);
    bytes += root;
    bytes.resize(17, '\0');  // root field up to 15, status 0 at 15-16
    return bytes;
}

struct TrackBatchTest : ::testing::Test {
    // Must stay ahead of now: localInstant uses the zone in force, and members are initialized in
    // the order they are declared.
    ZoneGuard zone{kCentral};
    ScratchDir dir;
    // 29 seconds before the first pass, so with the usual lead of 30 its hand-over is already due.
    std::int32_t now = localInstant(1995, 3, 3, 11, 59, 31);
    WatchedHost fake{now};
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    Config config;
    DailyBatchState daily;
    // Commands are recorded by the fake host instead of being run, so a test can check which batch
    // files were started.
    ChildRun runChild = [this](std::string_view command) { return fake.commands.run(std::string(command)); };
    PassList list;
    PriorityTable table;
    std::string fatal;

    // A pass at 12:00:00-12:14:10 and a later one at 13:00:00.
    void schedule(const std::string& name, std::int32_t abortTime = -1)
    {
        // 850 seconds are 14 minutes 10, which gives the LOS of 12:14:10. An abort time of -1
        // means that the pass has none.
        list.passes = {makePass(name, localInstant(1995, 3, 3, 12, 0, 0), 850, 40, 2, abortTime),
                       makePass("RS-12", localInstant(1995, 3, 3, 13, 0, 0), 600, 30, 1)};
    }

    OrFatal<TrackBatchResult> write(LoopExit kind, char suffix = 0, int lead = 30, int idlePass = 0)
    {
        HandOverContext context{host, style, config, suffix, daily, runChild};
        OrFatal<TrackBatchResult> result =
            writeTrackBatch(context, list, table, TrackBatchRequest{kind, 0, idlePass, lead});
        // Keeps the message apart from the result, so a test can compare the text after it has
        // checked for failure.
        if (result.isFatal()) fatal = result.fatal().message;
        return result;
    }
    std::string track() const { return dir.read("track.bat"); }
};

// --- pass start -----------------------------------------------------------

TEST_F(TrackBatchTest, DravelonPassWithAndWithoutSuffix)
{
    schedule("UO-22");
    table.entries = {satellite("UO-22", 1)};
    // L stands with the plain LOS. The clock text is 12:14:10, but the number after it is 30
    // seconds earlier, 12:13:40, and the next pass's number likewise points to 12:59:30.
    std::string dravelon = "dravelon L 12:14:10 " + num(list.passes[0].los - 30) + " 80 5 1 " +
                           num(list.passes[1].aos - 30) + " 2000 1\r\n";

    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    EXPECT_EQ(track(), "call UO-22.bat\r\n" + dravelon + kPbLines + "call qvclean.bat UO-22");

    ASSERT_EQ(write(LoopExit::passStart, 'B'), TrackBatchResult::written);
    EXPECT_EQ(track(), "call UO-22B.bat\r\n" + dravelon + kPbLines + "call qvcleanB.bat UO-22");
    // Only a Morvane pass writes this file.
    EXPECT_FALSE(dir.exists("exitinfo.dat"));
}

TEST_F(TrackBatchTest, DravelonLetterByAbortTimeAndIdleCase)
{
    // The first case meets all the conditions for I, and each of the next four breaks one of them.
    // In the last case the conditions hold again, but an abort time comes first and gives A.
    struct Case {
        const char* what;
        int abortWhenIdle;
        int nextPriority;
        int nextElevation;
        bool abort;
        const char* expected;  // the letter, time of end and stop
    };
    // The next pass overlaps (AOS 12:10:00, before the LOS 12:14:10).
    const Case cases[] = {
        {"idle", 1, 2, 10, false, "I 12:14:10 "},
        {"no abortWhenIdle", 0, 2, 10, false, "L 12:14:10 "},
        {"next more important", 1, 3, 10, false, "L 12:14:10 "},
        {"next dead", 1, 0, 10, false, "L 12:14:10 "},
        {"next too low", 1, 2, 0, false, "L 12:14:10 "},
        {"abort time", 1, 2, 10, true, "A 12:09:00 "},
    };
    table.entries = {satellite("UO-22", 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.abortWhenIdle = static_cast<std::int16_t>(c.abortWhenIdle);
        std::int32_t abortTime = c.abort ? localInstant(1995, 3, 3, 12, 9, 0) : -1;
        schedule("UO-22", abortTime);
        // Starts 4 minutes 10 before the current LOS, which is the overlap the idle case needs.
        // Priority 2 equals that of the current pass and still allows I; 3 does not.
        list.passes[1] = makePass("RS-12", localInstant(1995, 3, 3, 12, 10, 0), 600, c.nextElevation, c.nextPriority);
        // An abort time replaces the LOS in both the text and the number: 12:09:00 gives a number
        // for 12:08:30.
        std::int32_t end = c.abort ? abortTime : list.passes[0].los;
        ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
        EXPECT_EQ(track(), std::string("call UO-22.bat\r\ndravelon ") + c.expected + num(end - 30) + " 80 5 1 " +
                               num(list.passes[1].aos - 30) + " 2000 1\r\n" + kPbLines + "call qvclean.bat UO-22");
    }
}

TEST_F(TrackBatchTest, OwnBatchPassWithBlankAfterTheAbortLineOnly)
{
    table.entries = {satellite("FUJI OSCAR 20", 0)};
    schedule(shortPassName("FUJI OSCAR 20", 6));
    // The last six characters of the name, with the blank turned into a tilde; a blank would split
    // the batch file's name in two on the command line.
    ASSERT_EQ(list.passes[0].name, "CAR~20");
    std::string tail = " 80 5 1 " + num(list.passes[1].aos - 30) + " 2000";

    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    EXPECT_EQ(track(),
              "call CAR~20.bat L 12:14:10 " + num(list.passes[0].los - 30) + tail + "\r\ncall qvclean.bat CAR~20");

    // No I form for an own batch file, even in the idle case.
    std::int32_t abortTime = localInstant(1995, 3, 3, 12, 9, 0);
    schedule("CAR~20", abortTime);
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    // The extra blank before the line end belongs to the abort form alone, so the comparison must
    // keep it.
    EXPECT_EQ(track(), "call CAR~20.bat A 12:09:00 " + num(abortTime - 30) + tail + " \r\ncall qvclean.bat CAR~20");
}

TEST_F(TrackBatchTest, MorvanePassLeavesExitInfo)
{
    table.entries = {satellite("OSCAR-13", 2)};
    std::int32_t abortTime = localInstant(1995, 3, 3, 12, 9, 0);

    schedule("CAR-13");
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    // The root is the last five characters of the pass name, CAR-13 giving AR-13. With "mv" in
    // front and a suffix letter behind, the configuration name has eight characters.
    EXPECT_EQ(track(), "call AR-13.bat\r\nmorvane mvAR-13.cfg 0 0\r\ncall qvclean.bat AR-13");
    EXPECT_EQ(dir.read("exitinfo.dat"), exitInfoBytes(0, 0, "AR-13"));

    schedule("CAR-13", abortTime);
    ASSERT_EQ(write(LoopExit::passStart, 'B'), TrackBatchResult::written);
    // Seconds until the abort point: 12:09:00 - 30 s - 11:59:31.
    EXPECT_EQ(track(), "call AR-13B.bat\r\nmorvane mvAR-13B.cfg 539 0\r\ncall qvcleanB.bat AR-13");
    // The file holds the abort point as an absolute time, while the command line gives the 539
    // seconds left until then.
    EXPECT_EQ(dir.read("exitinfo.dat"), exitInfoBytes(abortTime - 30, 0, "AR-13"));

    config.abortWhenIdle = 1;
    config.abortIdleSeconds = 7;
    schedule("CAR-13");
    list.passes[1] = makePass("RS-12", localInstant(1995, 3, 3, 12, 10, 0), 600, 30, 1);
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    // In the idle case the second number is abortIdleSeconds, and the first stays 0 because no
    // abort time is set.
    EXPECT_EQ(track(), "call AR-13.bat\r\nmorvane mvAR-13.cfg 0 7\r\ncall qvclean.bat AR-13");
    // The hand-over point is the next pass's AOS less the lead, 12:09:30; without the idle case it
    // is 0.
    EXPECT_EQ(dir.read("exitinfo.dat"), exitInfoBytes(0, list.passes[1].aos - 30, "AR-13"));
}

TEST_F(TrackBatchTest, RunCheckFindsTheMorvaneRecordOfItsPass)
{
    // An idle-case Morvane pass whose overlapping follower is about to
    // start: a repeat run depends on what Morvane left in exitinfo.dat.
    table.entries = {satellite("OSCAR-13", 2)};
    config.abortWhenIdle = 1;
    schedule("CAR-13");
    list.passes[1] = makePass("RS-12", localInstant(1995, 3, 3, 12, 10, 0), 600, 30, 1);
    // 15 seconds past the hand-over point of 12:09:30, while the current pass still runs until
    // 12:14:10.
    fake.clock.set(localInstant(1995, 3, 3, 12, 9, 45));
    RunCheckContext checkContext{host, style, list, table};
    auto runCheck = [&] { return checkPassRun(checkContext, RunCheck{0, fake.clock.now(), 1, 30, true}); };

    // No exitinfo.dat exists yet, so the pass counts as not run and gets its first run.
    ASSERT_EQ(runCheck(), 1);
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    // The record just written names this pass and has status 0, not finished, so the pass may run
    // again.
    EXPECT_EQ(runCheck(), 2);

    std::string finished = dir.read("exitinfo.dat");
    // Byte 15 is the low half of the 16-bit status; the high half is already 0, so the status
    // reads as 3.
    finished[15] = 3;  // Morvane's status for a finished pass
    dir.write("exitinfo.dat", finished);
    EXPECT_EQ(runCheck(), 0);
    EXPECT_EQ(list.skipOnSave, 0);
}

TEST_F(TrackBatchTest, MorvaneConfigurationFromTheDirectoryFile)
{
    table.entries = {satellite("OSCAR-13", 2)};
    schedule("CAR-13");
    // Covers a comment line, a plain entry and a quoted one. The entry is found by the satellite's
    // full name, not by the pass name CAR-13, and its options follow the two numbers without their
    // quotes.
    dir.write("morvane.dir", "; station's Morvane set-ups\r\nAO-16 mvao16.cfg\r\n\"OSCAR-13\" mvo13.cfg \"-x 4\"\r\n");
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    EXPECT_EQ(track(), "call AR-13.bat\r\nmorvane mvo13.cfg 0 0 -x 4\r\ncall qvclean.bat AR-13");

    // The suffix letter reads morvaneB.dir, which does not name the satellite.
    ASSERT_EQ(write(LoopExit::passStart, 'B'), TrackBatchResult::written);
    // With no entry found, the name is built from the root and the suffix again, and no options
    // are added.
    EXPECT_EQ(track(), "call AR-13B.bat\r\nmorvane mvAR-13B.cfg 0 0\r\ncall qvcleanB.bat AR-13");
}

TEST_F(TrackBatchTest, SatelliteOfAnotherTypeGetsOnlyTheCleanUp)
{
    table.entries = {satellite("UO-22", 7)};
    schedule("UO-22");
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    EXPECT_EQ(track(), "call qvclean.bat UO-22");
}

TEST_F(TrackBatchTest, LastPassHasNextStartZero)
{
    table.entries = {satellite("UO-22", 1)};
    schedule("UO-22");
    // Without a following pass there is no start to take the lead from, so a plain 0 is written
    // rather than a negative number.
    list.passes.pop_back();
    ASSERT_EQ(write(LoopExit::passStart), TrackBatchResult::written);
    EXPECT_EQ(track(), "call UO-22.bat\r\ndravelon L 12:14:10 " + num(list.passes[0].los - 30) +
                           " 80 5 1 0 2000 1\r\n" + kPbLines + "call qvclean.bat UO-22");
}

// --- track now ------------------------------------------------------------

TEST_F(TrackBatchTest, TrackNowWritesTheNLineFirstForEveryType)
{
    schedule("UO-22");
    // A run started by hand has no LOS to stop at: the clock text is zero and the end lies 50000
    // seconds, nearly 14 hours, ahead. The next start still comes from the pass list.
    std::string numbers = " N 00:00:00 " + num(now + 50000) + " 80 5 1 " + num(list.passes[1].aos - 30) + " 2000 1\r\n";
    struct Case {
        const char* name;
        int programKind;
        std::string expected;
    };
    // Here the station's batch file gets the numbers too, unlike at a pass start, where a dravelon
    // or Morvane pass calls it bare. A kind without a program of its own, 9, still gets this line.
    const Case cases[] = {
        {"FUJI OSCAR 20", 0, "call CAR~20.bat" + numbers + "call qvclean.bat CAR~20"},
        {"UO-22", 1, "call UO-22.bat" + numbers + "dravelon" + numbers + kPbLines + "call qvclean.bat UO-22"},
        {"OSCAR-13", 2, "call AR-13.bat" + numbers + "morvane mvAR-13.cfg 0 0\r\ncall qvclean.bat AR-13"},
        {"RS-12", 9, "call RS-12.bat" + numbers + "call qvclean.bat RS-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list keeps its UO-22 pass throughout, so the changing names show that they come from
        // the table entry.
        table.entries = {satellite(c.name, c.programKind)};
        // Old content shows whether the file was written: kind 2 replaces it and the others leave
        // it alone.
        dir.write("exitinfo.dat", "old");
        ASSERT_EQ(write(LoopExit::trackNow), TrackBatchResult::written);
        EXPECT_EQ(track(), c.expected);
        EXPECT_EQ(dir.read("exitinfo.dat"), c.programKind == 2 ? exitInfoBytes(0, 0, "AR-13") : "old");
    }
}

// --- idle task ------------------------------------------------------------

TEST_F(TrackBatchTest, IdleTaskRunTimeAndShortTime)
{
    struct Case {
        std::int32_t timeLeft;
        char suffix;
        std::string expected;
    };
    list.passes = {makePass("AO-16", 0, 600)};
    const std::string end = "12:00:00 ";
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The hours are not cut at a day, so 360000
    // gives 100. The limit lies between 11 seconds, which still runs the task, and 10, which
    // leaves just an echo line.
    const Case cases[] = {
        {3725, 0, "call idletsk.bat +01:02:05 " + end + "3725 AO-16\r\n"},
        {59, 0, "call idletsk.bat +00:00:59 " + end + "59 AO-16\r\n"},
        {11, 'B', "call idltaskB.bat +00:00:11 " + end + "11 AO-16\r\n"},
        {360000, 0, "call idletsk.bat +100:00:00 " + end + "360000 AO-16\r\n"},
        {10, 0, "@Echo Idle task not run, only 10 seconds until task end.\r\n"},
        {-5, 0, "@Echo Idle task not run, only -5 seconds until task end.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLeft);
        // The task ends at 12:00:00, the lead (60 s) before the pass.
        fake.clock.set(localInstant(1995, 3, 3, 12, 0, 0) - c.timeLeft);
        // The AOS is 12:01:00 and the lead 60 seconds, so the task always has to end at 12:00:00.
        list.passes[0].aos = localInstant(1995, 3, 3, 12, 1, 0);
        ASSERT_EQ(write(LoopExit::idleTask, c.suffix, 60), TrackBatchResult::written);
        EXPECT_EQ(track(), c.expected);
    }
}

TEST_F(TrackBatchTest, IdleTaskCutShortForTheDailyBatch)
{
    config.dailyBatchTime = "02:30";
    config.dailyBatchRunSeconds = 600;
    std::int32_t start = localInstant(1995, 3, 3, 1, 0, 0);
    fake.clock.set(start);
    // With the lead of 30 the idle time would last until 05:00:00, well past the daily batch at
    // 02:30.
    list.passes = {makePass("AO-16", start + 4 * 3600 + 30, 600)};
    ASSERT_EQ(write(LoopExit::idleTask), TrackBatchResult::written);
    // The end is the daily time, 5400 seconds after 01:00:00, and daily_batch_file stands in the
    // place of the pass name. The length after the plus sign is 22 seconds longer than that
    // number.
    EXPECT_EQ(track(), "call idletsk.bat +01:30:22 02:30:00 " + num(start + 5400) + " daily_batch_file\r\n");
    EXPECT_TRUE(fake.commands.lines.empty());

    // Past the daily time, with enough room, the daily batch runs first and
    // the idle task gets the whole time.
    fake.clock.set(localInstant(1995, 3, 3, 2, 31, 0));
    // 8940 seconds remain until 05:00:00, more than the 600 the daily batch needs. The state in
    // daily is shared with the call above, which had not run the batch.
    ASSERT_EQ(write(LoopExit::idleTask), TrackBatchResult::written);
    EXPECT_EQ(fake.commands.lines, std::vector<std::string>{"daily.bat"});
    EXPECT_EQ(track(), "call idletsk.bat +02:29:00 05:00:00 8940 AO-16\r\n");
}

// --- exit, out of passes, failures ----------------------------------------

TEST_F(TrackBatchTest, ExitAndOutOfPassesTexts)
{
    ASSERT_EQ(write(LoopExit::exitProgram), TrackBatchResult::written);
    EXPECT_EQ(track(), "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n");
    ASSERT_TRUE(writeOutOfPassesBatch());
    EXPECT_EQ(track(), "cls\r\n@Echo Hit ^C to abort, out of passes\r\n@PAUSE\r\n");
}

TEST_F(TrackBatchTest, UnwritableTrackBatIsFatal)
{
    // A directory under the final name lets the temporary file be written but makes the rename
    // fail, which is why the message speaks of renaming.
    std::filesystem::create_directory(dir.path() / "track.bat");
    EXPECT_TRUE(write(LoopExit::exitProgram).isFatal());
    EXPECT_EQ(fatal, std::string("track.bat file could not be opened for write.\nrenaming .track.bat.tmp: ") +
                         std::strerror(EISDIR) + "\n");
    EXPECT_TRUE(fake.watcher.anyShown("Error, could not open track.bat for write!"));
    // The same obstacle is reported here by a plain false, with no fatal result.
    EXPECT_FALSE(writeOutOfPassesBatch());
}

// A fatal end leaves its pause, or no track.bat at all when even the pause
// cannot be written (here its temporary file cannot be made, as on a full
// disk), so that the last hand-over never runs again; false only when the
// last hand-over cannot be taken away either.
TEST_F(TrackBatchTest, FatalEndLeavesThePauseOrNoTrackBatAtAll)
{
    dir.write("track.bat", "call UO-22.bat L\r\n");
    EXPECT_TRUE(leaveFatalPause());
    EXPECT_EQ(track(), "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n");

    // Blocks the temporary file this time, so the pause cannot be written, but track.bat itself
    // can still be deleted.
    std::filesystem::create_directory(dir.path() / ".track.bat.tmp");
    dir.write("track.bat", "call UO-22.bat L\r\n");
    EXPECT_TRUE(leaveFatalPause());
    EXPECT_FALSE(dir.exists("track.bat"));
    EXPECT_TRUE(leaveFatalPause());  // nothing there to run

    // Turns track.bat into a directory with a file in it, which can be neither replaced by a
    // rename nor removed as a file.
    dir.write("track.bat/keep", "");
    EXPECT_FALSE(leaveFatalPause());
}

TEST_F(TrackBatchTest, UnwritableExitInfoIsFatal)
{
    table.entries = {satellite("OSCAR-13", 2)};
    schedule("CAR-13");
    std::filesystem::create_directory(dir.path() / "exitinfo.dat");
    dir.write("track.bat", "previous");
    EXPECT_TRUE(write(LoopExit::passStart).isFatal());
    EXPECT_EQ(fatal, std::string("exitinfo.dat file could not be opened for write.\nrenaming .exitinfo.dat.tmp: ") +
                         std::strerror(EISDIR) + "\n");
    // The exit information is saved before track.bat is put in place, so a failure there cannot
    // leave a hand-over without its record.
    EXPECT_EQ(track(), "previous");  // the hand-over's track.bat was never made whole
    EXPECT_TRUE(fake.watcher.anyShown("Error, could not open exitinfo.dat file to save morvane data"));
}

TEST_F(TrackBatchTest, RequestOutOfRangeWritesNothing)
{
    dir.write("track.bat", "old");
    // The request's index 0 is checked against the priority table for track now and against the
    // pass list for the other two kinds; both are empty here.
    EXPECT_EQ(write(LoopExit::trackNow), TrackBatchResult::badRequest);   // empty table
    EXPECT_EQ(write(LoopExit::passStart), TrackBatchResult::badRequest);  // empty list
    EXPECT_EQ(write(LoopExit::idleTask), TrackBatchResult::badRequest);
    EXPECT_EQ(track(), "old");
}

}  // namespace
}  // namespace quorvel::scheduler
