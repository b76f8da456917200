/*
 * Checks pass lists against their text form, the fixed-column pass file: what savePassFile writes,
 * what loadPassFile and parsePassLine read back, and which passes are dropped on the way. Many
 * tests save a list or write a file by hand, load it and compare instants, so the time zone in
 * force ties the two halves together. A test that depends on a certain zone sets its ZoneGuard
 * before it computes the first local time. The calls take a suffix letter but no path, so the
 * scratch folder has to exist before them.
 */
#include "station/pass_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::FakeHost;
using testing::localInstant;
using testing::makePass;
using testing::ScratchDir;
using testing::ZoneGuard;

// Six hours behind UTC, with daylight saving from the second Sunday of March to the first Sunday
// of November. The dates of early March and of winter used with it therefore fall in standard
// time, UTC-6.
constexpr const char* kCentral = "CST6CDT,M3.2.0,M11.1.0";
constexpr const char* kHeading = " Satellite  DATE    AOS    MAX    LOS    EPOCH MAX/EL_AZ  ORBIT   ABORT  \r\n";

// The order of the members matters: host is made from fake, so fake has to be declared before it.
struct PassFileTest : ::testing::Test {
    ScratchDir dir;
    FakeHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    std::string fatal;

    // True when saved; the fatal message is kept otherwise.
    bool save(PassList& list, std::int32_t now, char suffix = 0)
    {
        MaybeFatal failed = savePassFile(host, style, list, now, suffix);
        if (failed) fatal = failed->message;
        return !failed;
    }
    // Drops the count that loadPassFile returns; callers look at the list, which also carries
    // hasHeader.
    PassList load(std::int32_t now, int maxCount = kMaxPasses, char suffix = 0)
    {
        PassList list;
        loadPassFile(host, style, list, now, maxCount, suffix);
        return list;
    }
};

TEST_F(PassFileTest, WritesTheFixedLayoutThroughTmpAndBak)
{
    ZoneGuard zone(kCentral);
    std::int32_t now = localInstant(1995, 3, 3, 11, 0, 0);
    PassList list;
    // 820 seconds are 13 min 40 s, so an AOS of 12:00:30 gives the LOS 121410 expected in the
    // file.
    list.passes.push_back(makePass("AO-16", localInstant(1995, 3, 3, 12, 0, 30), 820, 45, 5));
    list.passes.back().maxTime = localInstant(1995, 3, 3, 12, 7, 20);
    list.passes.push_back(
        makePass("CAR~20", localInstant(1995, 3, 3, 13, 0, 0), 600, 60, 120, localInstant(1995, 3, 3, 13, 8, 0)));
    dir.write("pass.txt", "old\r\n");

    EXPECT_TRUE(save(list, now));
    // The layout is compared byte for byte because the reader goes by column: the priority is
    // right-aligned in three columns, names of different length end in the same column, and a pass
    // without an abort has blanks up to the place where an abort would start.
    EXPECT_EQ(dir.read("pass.txt"),
              std::string("Quorvel Version 1.970 pass file, time is UTC-6\r\n") + kHeading +
                  "  5   AO-16 03MAR95 120030 120720 121410 03MAR95 45               \r\n"
                  "120  CAR~20 03MAR95 130000 130500 131000 03MAR95 60               130800 03MAR95\r\n");
    EXPECT_EQ(dir.read("pass.bak"), "old\r\n");
    EXPECT_FALSE(dir.exists("pass.tmp"));
    EXPECT_TRUE(fake.commands.lines.empty());  // no child program puts it in place

    // The suffix letter names the files; the .bak is always the file before the last save.
    EXPECT_TRUE(save(list, now, 'B'));
    // There was no passB.txt before this save, so there was nothing to keep as a backup.
    EXPECT_FALSE(dir.exists("passB.bak"));
    std::string first = dir.read("passB.txt");
    // One pass fewer makes the second file differ from the first, so the next check can tell which
    // of them became the backup.
    list.passes.pop_back();
    EXPECT_TRUE(save(list, now, 'B'));
    EXPECT_EQ(dir.read("passB.bak"), first);
    EXPECT_TRUE(save(list, now, 'B'));
    // The list did not change between the last two saves, so the backup and the new file are
    // equal. Had the backup been kept from an earlier save, it would still hold the pass removed
    // above.
    EXPECT_EQ(dir.read("passB.bak"), dir.read("passB.txt"));
    EXPECT_EQ(dir.read("pass.bak"), "old\r\n");
}

TEST_F(PassFileTest, HeaderGivesTheOffsetInWholeHours)
{
    struct Case {
        const char* zone;
        const char* header;
    };
    // Half hours are cut towards zero: 5:30 ahead of UTC gives +5, and 3:30 behind gives -3, not
    // -4. The sign in a zone string is the reverse of the one in the header. The CET case gives +2
    // because the save falls in July, in daylight saving time.
    for (const Case& c : {Case{"UTC", "UTC+0\r\n"}, Case{"CET-1CEST,M3.5.0,M10.5.0/3", "UTC+2\r\n"},
                          Case{"IST-5:30", "UTC+5\r\n"}, Case{"NST3:30", "UTC-3\r\n"}}) {
        ZoneGuard zone(c.zone);
        PassList list;
        // Even an empty list is saved with its header line.
        ASSERT_TRUE(save(list, localInstant(2024, 7, 1, 12, 0, 0)));
        std::string text = dir.read("pass.txt");
        std::string firstLine = text.substr(0, text.find('\n') + 1);
        EXPECT_EQ(firstLine, std::string("Quorvel Version 1.970 pass file, time is ") + c.header) << c.zone;
    }
}

TEST_F(PassFileTest, RoundTripKeepsEveryFieldAndDropsWhatIsOver)
{
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    std::int32_t now = localInstant(2024, 3, 9, 22, 0, 0);  // the night before daylight saving starts
    PassList list;
    // AOS at 21:00 plus 600 seconds puts the LOS at 21:10, fifty minutes before now.
    list.passes.push_back(makePass("GONE", now - 3600, 600));  // LOS past: dropped
    list.passes.push_back(makePass("AO-16", now + 600, 900, 45, 5));
    list.passes.push_back(makePass("UO-22", now + 1200, 700, 12, 0));
    list.passes.push_back(makePass("CAR~20", now + 1800, 600, 80, 255, now + 2100));
    list.passes.push_back(makePass("SKIPME", now + 2400, 600));  // at skipOnSave: dropped
    list.passes.push_back(makePass("RS-12", localInstant(2024, 3, 9, 23, 55, 0), 14 * 60, 7, 100));
    list.passes.back().maxTime = localInstant(2024, 3, 10, 0, 2, 0);  // maximum after midnight
    // The file is saved at UTC-5, but this pass lies after the change to UTC-4. Its times must be
    // read by the zone's rules for that day; applying the header's offset to them would shift the
    // pass by an hour.
    list.passes.push_back(makePass("KO-25", localInstant(2024, 3, 10, 3, 58, 0), 900, 33, 2,
                                   localInstant(2024, 3, 10, 4, 5, 0)));  // across the DST change
    list.skipOnSave = 4;

    ASSERT_TRUE(save(list, now));
    // The skip mark holds for one save only. It is an index into the list, so leaving it set would
    // drop whichever pass stood at 4 the next time.
    EXPECT_EQ(list.skipOnSave, -1);
    PassList back = load(now);
    EXPECT_TRUE(back.hasHeader);
    // Without GONE at index 0 and SKIPME at 4. Saving leaves those two out of the file but does
    // not remove them from the list, so the old indices still hold.
    std::vector<PassRecord> expected = {list.passes[1], list.passes[2], list.passes[3], list.passes[5], list.passes[6]};
    // Loading marks an abort that came from the file, which the records built here do not have
    // yet.
    for (PassRecord& pass : expected) pass.abortFromFile = pass.hasAbort();
    EXPECT_EQ(back.passes, expected);
}

TEST_F(PassFileTest, MaximumAfterMidnightReadsOnTheFollowingDay)
{
    ZoneGuard zone(kCentral);
    dir.write("pass.txt",
              "Quorvel Version 1.970 pass file, time is UTC-6\n"
              "  3   AO-16 31DEC99 235500 000200 000900 01JAN00 45               \n");
    PassList list = load(localInstant(1999, 12, 31, 20, 0, 0));
    ASSERT_EQ(list.count(), 1);
    // The line holds a date before the three times and one after them, but none of its own for the
    // maximum. Taken on the first date, 000200 would lie almost a day before the AOS at 235500.
    EXPECT_EQ(list.passes[0].maxTime, localInstant(2000, 1, 1, 0, 2, 0));
    EXPECT_GT(list.passes[0].maxTime, list.passes[0].aos);
    EXPECT_LT(list.passes[0].maxTime, list.passes[0].los);
}

TEST_F(PassFileTest, AbortAtMidnightIsKept)
{
    ZoneGuard zone(kCentral);
    std::int32_t now = localInstant(2024, 1, 4, 20, 0, 0);
    std::int32_t midnight = localInstant(2024, 1, 5, 0, 0, 0);
    PassList list;
    list.passes.push_back(makePass("AO-16", midnight - 300, 900, 20, 1, midnight));
    ASSERT_TRUE(save(list, now));
    // An abort at 000000 is a real time. A pass without an abort has blanks in these columns and
    // -1 in the record, so a zero clock time must not be taken for "none".
    EXPECT_NE(dir.read("pass.txt").find("000000 05JAN24"), std::string::npos);
    PassList back = load(now);
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.passes[0].abortTime, midnight);
    EXPECT_TRUE(back.passes[0].abortFromFile);
}

TEST_F(PassFileTest, FileWithoutHeaderReadsUtcAndPriorityOne)
{
    ZoneGuard zone(kCentral);
    dir.write("pass.txt",
              "  7   AO-16 03MAR95 180030 180720 181410 03MAR95 45               \n"
              "200   UO-22 03MAR95 190000 190500 191000 03MAR95 12               190800 03MAR95\n");
    PassList list = load(localInstant(1995, 3, 3, 0, 0, 0));
    // Without the header line the times are UTC, and the priority columns are not used: the 7 and
    // the 200 both come back as 1.
    EXPECT_FALSE(list.hasHeader);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.passes[0].aos, localInstant(1995, 3, 3, 12, 0, 30));  // 18:00:30 UTC is 12:00:30 CST
    EXPECT_EQ(list.passes[1].abortTime, localInstant(1995, 3, 3, 13, 8, 0));
    EXPECT_EQ(list.passes[0].priority, 1);
    EXPECT_EQ(list.passes[1].priority, 1);
}

TEST_F(PassFileTest, PriorityFieldOfThreeDigitsAndABlankTens)
{
    dir.write("pass.txt",
              "Quorvel Version 1.970 pass file, time is UTC+0\n"
              "120  CAR~20 03MAR25 130000 130500 131000 03MAR25 60               \n"
              "255   AO-16 03MAR25 140000 140500 141000 03MAR25 60               \n"
              "  0   UO-22 03MAR25 150000 150500 151000 03MAR25 60               \n"
              " 7    RS-12 03MAR25 160000 160500 161000 03MAR25 60               \n");
    PassList list = load(localInstant(2025, 3, 3, 0, 0, 0));
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.passes[0].priority, 120);
    EXPECT_EQ(list.passes[1].priority, 255);
    EXPECT_EQ(list.passes[2].priority, 0);
    // The 7 stands in the middle column with a blank after it, and the result is the default of 1,
    // not 7 or 70. A 0 in the last column is a real priority and is kept as 0.
    EXPECT_EQ(list.passes[3].priority, 1);  // column 2 blank
}

TEST_F(PassFileTest, LoadStopsAtTheMaximumCount)
{
    std::string text = "Quorvel Version 1.970 pass file, time is UTC+0\n";
    // Equal lines are not merged; each one counts towards the limit. The test needs more lines
    // than kMaxPasses, so raising that limit above 450 means raising this number too.
    for (int i = 0; i < 450; ++i) text += "  1   AO-16 03MAR25 130000 130500 131000 03MAR25 60               \n";
    dir.write("pass.txt", text);
    EXPECT_EQ(load(localInstant(2025, 3, 3, 0, 0, 0)).count(), kMaxPasses);
    EXPECT_EQ(load(localInstant(2025, 3, 3, 0, 0, 0), 10).count(), 10);
}

TEST_F(PassFileTest, SkipsWhatIsNoPassAndWhatIsOver)
{
    // Three minutes into the 13:00 passes: a pass under way is still loaded, while one whose abort
    // time equals now is dropped. An abort at 13:04 is one minute ahead, so that pass stays.
    std::int32_t now = localInstant(2025, 3, 3, 13, 3, 0);
    dir.write("pass.txt",
              "Quorvel Version 1.970 pass file, time is UTC+0\n"
              " Satellite  DATE    AOS    MAX    LOS    EPOCH MAX/EL_AZ  ORBIT   ABORT  \n"
              "  1   AO-16 03MAR25 130000 130500 131000 03MAR25 6\n"                  // 51 with LF: too short
              "  1x  AO-16 03MAR25 130000 130500 131000 03MAR25 60               \n"  // column 3 not blank
              "  1   AO-16 03XYZ25 130000 130500 131000 03MAR25 60               \n"  // no such month
              "  1   AO-16 03MAR25 120000 120500 121000 03MAR25 60               \n"  // LOS past
              "  1   AO-16 03MAR25 130000 130500 131000 03MAR25 60               130300 03MAR25\n"  // abort now
              "  1   AO-16 03MAR25 130000 130500 131000 03MAR25 60               130400 03MAR25\n"
              "  1   UO-22 03MAR25 140000 140500 141000 03MAR25 60\n");  // 52 with LF: a pass line
    PassList list = load(now);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.passes[0].abortTime, now + 60);
    EXPECT_EQ(list.passes[1].name, "UO-22");
    // The shortest accepted line ends right after the elevation, so the abort columns do not exist
    // and the abort must read as none.
    EXPECT_EQ(list.passes[1].abortTime, -1);
}

// Dates and times the calendar does not have would be moved by the
// library's conversion into other days (a six-day pass, AOS after LOS).
TEST_F(PassFileTest, ImpossibleDatesAndTimesAreNoPassLines)
{
    const std::string good = "  1   AO-16 03MAR24 130000 130500 131000 03MAR24 60               ";
    struct Case {
        std::size_t column;
        const char* text;
        bool kept;
    };
    // Columns count from 0: the day is at 12, the year at 17, the AOS at 20, the maximum at 27,
    // the LOS at 34 and the second date at 41. An AOS hour of 23 is kept although it lies after
    // the LOS at 13:10, because parsing a line judges each field by itself and not their order.
    const Case cases[] = {
        {12, "00", false}, {12, "32", false}, {12, "3 ", false}, {12, " 3", false}, {12, "0A", false},
        {41, "31", true},  {41, "00", false}, {20, "1A", false}, {20, "24", false}, {20, "23", true},
        {22, "60", false}, {24, "60", false}, {27, "2 ", false}, {36, "-1", false}, {17, "2A", false},
    };
    for (const Case& c : cases) {
        std::string line = good;
        // As many characters are replaced as are put in, so the columns behind them do not shift.
        line.replace(c.column, std::string_view(c.text).size(), c.text);
        EXPECT_EQ(parsePassLine(line, true).has_value(), c.kept) << line;
    }
    // Month lengths, leap years included.
    for (const char* date : {"29FEB24", "29FEB00", "30APR24", "31DEC30"}) {
        // The year 00 is read as 2000, which is a leap year, so 29FEB00 has to be accepted.
        std::string line = good;
        line.replace(12, 7, date);
        line.replace(41, 7, date);
        EXPECT_TRUE(parsePassLine(line, true)) << date;
    }
    for (const char* date : {"30FEB24", "29FEB23", "31APR24", "31JUN24", "31SEP24", "31NOV24"}) {
        std::string line = good;
        line.replace(12, 7, date);
        EXPECT_FALSE(parsePassLine(line, true)) << date;
    }

    // In a file such lines are skipped; an impossible abort only loses the abort.
    dir.write("pass.txt",
              "Quorvel Version 1.970 pass file, time is UTC+0\n"
              "  1   AO-16 00MAR24 130000 130500 131000 03MAR24 60               \n"
              "  1   UO-22 03MAR24 1A0000 130500 131000 03MAR24 60               \n"
              "  1   RS-12 03MAR24 140000 140500 141000 32MAR24 60               \n"
              "  1   KO-25 03MAR24 150000 150500 151000 03MAR24 60               145900 31APR24\n"
              "  1   FO-29 03MAR24 160000 160500 161000 03MAR24 60               \n");
    PassList list = load(localInstant(2024, 3, 3, 0, 0, 0));
    // Three of the five lines are skipped, for the day 00, the hour 1A and the day 32 in the
    // second date. KO-25 stays, because the impossible day is in its abort date.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.passes[0].name, "KO-25");
    EXPECT_EQ(list.passes[0].abortTime, -1);
    EXPECT_FALSE(list.passes[0].abortFromFile);
    EXPECT_EQ(list.passes[1].name, "FO-29");
}

// In the hour repeated when daylight saving ends every local time has two
// readings; the list's AOS order tells which one each line was written for,
// and for the file's first pass the header's offset, the zone's at the save.
TEST_F(PassFileTest, RepeatedHourReadsBackAsTheInstantsWritten)
{
    ZoneGuard zone("America/New_York");
    constexpr std::int32_t kClocksGoBack = 1793512800;  // 2026-11-01 06:00 UTC: 02:00 EDT becomes 01:00 EST
    constexpr std::int32_t kMinute = 60, kHour = 3600;
    // Both helpers count from the moment of the change. edt(1, 20) is 40 minutes before it and
    // est(1, 20) is 20 minutes after it, so the two are an hour apart but are both written as
    // 012000.
    auto edt = [](int hour, int minute) { return kClocksGoBack - (2 - hour) * kHour + minute * kMinute; };
    auto est = [](int hour, int minute) { return kClocksGoBack + (hour - 1) * kHour + minute * kMinute; };
    PassList list;
    list.passes.push_back(makePass("AO-16", edt(0, 50), 12 * kMinute, 20, 3));
    list.passes.push_back(makePass("UO-22", edt(1, 10), 10 * kMinute, 30, 4));
    list.passes.push_back(makePass("RS-12", edt(1, 40), 10 * kMinute, 40, 5));
    // On the clock this pass seems to run backwards: AOS 015500, abort 012000, LOS 012500. Only an
    // AOS before the change and an abort and LOS after it put them in order.
    list.passes.push_back(makePass("KO-25", edt(1, 55), 30 * kMinute, 50, 6, est(1, 20)));  // across the change
    // Its 012000 is earlier on the clock than the 015500 of the pass before it. As the list is in
    // AOS order, this must be the second 01:20.
    list.passes.push_back(makePass("FO-29", est(1, 20), 10 * kMinute, 60, 7));
    list.passes.push_back(makePass("AO-27", est(1, 40), 25 * kMinute, 70, 8));  // LOS after 02:00 EST
    list.passes.push_back(makePass("NO-44", est(2, 10), 10 * kMinute, 80, 9));

    struct Case {
        std::int32_t savedAt, loadedAt;
    };
    // A save at 01:15 EST starts with KO-25, whose AOS is still EDT although the header already
    // gives the EST offset; its LOS of 012500 shows that. By 01:25 EST its abort at 01:20 has
    // passed, so the file is expected to start from FO-29, whose 012000 fits the header's offset.
    const Case cases[] = {
        {edt(0, 30), edt(0, 30)}, {edt(0, 30), est(1, 25)},  // the whole list in the file
        {edt(1, 35), edt(1, 35)},                            // first pass in the hour's first run
        {est(1, 15), est(1, 15)}, {est(1, 25), est(1, 25)},  // first pass in its second run
    };
    for (const Case& c : cases) {
        // Saved from a copy, because saving may change the list it is given and later cases need
        // the original.
        PassList saved = list;
        ASSERT_TRUE(save(saved, c.savedAt));
        std::vector<PassRecord> expected;
        for (const PassRecord& pass : list.passes)
            if (pass.los >= c.loadedAt && (!pass.hasAbort() || pass.abortTime > c.loadedAt)) expected.push_back(pass);
        EXPECT_EQ(load(c.loadedAt).passes, expected) << c.savedAt << " " << c.loadedAt;
    }
    ASSERT_TRUE(save(list, edt(0, 30)));
    std::string text = dir.read("pass.txt");
    // RS-12 at 01:40 EDT and AO-27 an hour later at 01:40 EST carry the same text, so the line
    // alone cannot tell them apart.
    EXPECT_NE(text.find("  5   RS-12 01NOV26 014000"), std::string::npos);  // the file still holds local times
    EXPECT_NE(text.find("  8   AO-27 01NOV26 014000"), std::string::npos);
}

TEST_F(PassFileTest, MissingFileLoadsNothing)
{
    // A missing file is reported to the operator but leaves an empty list instead of ending the
    // program.
    EXPECT_EQ(load(0).count(), 0);
    ASSERT_EQ(fake.speaker.tones.size(), 1u);  // the timed error box beeps
}

// A step that fails, early or late, is fatal with the system's reason on a
// line of its own, and leaves pass.txt as it was.
TEST_F(PassFileTest, AFailedSaveIsFatalAndLeavesPassTxt)
{
    struct Case {
        const char* inTheWay;  // a folder where a file is needed
        std::string reason;
        bool tmpLeft;
    };
    // The first case fails at the very first step, when pass.tmp is created. The second fails
    // after pass.tmp has been written, so the save also has to remove that file again. The folder
    // inside pass.bak keeps it from being removed as an empty folder could be.
    for (const Case& c : {Case{"pass.tmp", std::string("creating pass.tmp: ") + std::strerror(EISDIR), true},
                          Case{"pass.bak/keep", std::string("removing pass.bak: ") + std::strerror(EISDIR), false}}) {
        // A new folder for each case, so that the pass.tmp folder left by the first is not in the
        // way of the second.
        ScratchDir scratch;
        fake.keyboard.typeKey(' ');
        scratch.write("pass.txt", "old\r\n");
        std::filesystem::create_directories(scratch.path() / c.inTheWay);
        PassList list;
        list.passes.push_back(makePass("AO-16", 1800000000, 600));
        EXPECT_FALSE(save(list, 1700000000));
        // The first line is the same whichever step failed; only the second line tells them apart.
        EXPECT_EQ(fatal, "pass.tmp file could not be opened for write.\n" + c.reason + "\n");
        EXPECT_EQ(scratch.read("pass.txt"), "old\r\n");
        EXPECT_EQ(scratch.exists("pass.tmp"), c.tmpLeft) << c.inTheWay;  // a folder stays; a file of ours goes
    }
}

}  // namespace
}  // namespace quorvel::scheduler
