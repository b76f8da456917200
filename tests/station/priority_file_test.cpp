/*
 * Checks the priority file from single line to loaded table. parsePriorityLine turns one text line
 * into an entry, findPrioritySatellite and withinRunTimes answer questions about a pass from a
 * table of such entries, and loadPriorityFile fills a table from a file on disk and may hand its
 * priorities on to a pass list. The first three tests build their tables by hand through the
 * parser, so a parser failure shows up in them too. The fixture tests write a real file into a
 * scratch directory first and then load it by name.
 */
#include "station/priority_file.h"

#include <gtest/gtest.h>

#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::localInstant;
using testing::makePass;
using testing::ScratchDir;
using testing::WatchedHost;
using testing::ZoneGuard;

// With caps 0 the name comes out in small letters, with 1 in capitals. A name of 25 letters keeps
// its last 20, so A to Y becomes F to Y.
TEST(PriorityLine, FieldsAsWritten)
{
    // runStart and runEnd are minutes after midnight: 0830 is 8 * 60 + 30 = 510 and 2400 is 1440.
    // Written with a colon, 08:30 gives 480, the hours alone.
    struct Case {
        const char* line;
        int caps;
        const char* name;
        int priority, maxRuns, kind, minElevation, runStart, runEnd;
        const char* directory;
    };
    // Blanks, tabs and commas all separate fields, and a number may follow a closing quote
    // directly. Fields left out become 0, except maxRuns: left out or written as 0, it takes the
    // maximum passed in, here 3.
    const Case cases[] = {
        {"AO-16 5 3 1 10 0000-2400 C:\\PB\\AO16", 0, "ao-16", 5, 3, 1, 10, 0, 1440, "C:\\PB\\AO16"},
        {"AO-16 5 3 1 10 0000-2400 C:\\PB\\AO16", 1, "AO-16", 5, 3, 1, 10, 0, 1440, "C:\\PB\\AO16"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY 1 1 0 0 0000-2359", 0, "fghijklmnopqrstuvwxy", 1, 1, 0, 0, 0, 1439, ""},
        {"abcdefghijklmnopqrstuvwxy 1 1 0 0 0000-2359", 1, "FGHIJKLMNOPQRSTUVWXY", 1, 1, 0, 0, 0, 1439, ""},
        {"\"FUJI OSCAR 20\" 4,2,0,5,0830-08:30", 1, "FUJI OSCAR 20", 4, 2, 0, 5, 510, 480, ""},
        {"\"AO 10\"7\t1", 1, "AO 10", 7, 1, 0, 0, 0, 0, ""},
        {"AO-16", 0, "ao-16", 0, 3, 0, 0, 0, 0, ""},  // maxRuns from maximumRuns
        {"UO-22\t5,0,2,-5 1200 1300", 1, "UO-22", 5, 3, 2, -5, 720, 780, ""},
        {"UO-22 300 2 1 0 0000-2359", 1, "UO-22", 44, 2, 1, 0, 0, 1439, ""},  // low 8 bits of 300
    };
    for (const Case& c : cases) {
        auto entry = parsePriorityLine(c.line, c.caps, 3);
        // The entry is optional, so it must be checked before the fields are read through it. A
        // line that fails to parse ends the whole test.
        ASSERT_TRUE(entry) << c.line;
        EXPECT_EQ(entry->satName, c.name) << c.line;
        EXPECT_EQ(entry->priority, c.priority) << c.line;
        EXPECT_EQ(entry->maxRuns, c.maxRuns) << c.line;
        EXPECT_EQ(entry->programKind, c.kind) << c.line;
        EXPECT_EQ(entry->minElevation, c.minElevation) << c.line;
        EXPECT_EQ(entry->runStart, c.runStart) << c.line;
        EXPECT_EQ(entry->runEnd, c.runEnd) << c.line;
        EXPECT_EQ(entry->directory, c.directory) << c.line;
    }
    // Lines that give no entry: empty, comment, blanks only, a quote never closed, and a quoted
    // name with nothing in it.
    for (const char* line : {"", ";AO-16 5 3 1 10 0000-2400", "   \t", "\"AO-16 5 3 1 10 0000-2400", "\"\" 5"})
        EXPECT_FALSE(parsePriorityLine(line, 0, 3)) << line;
}

// A pass carries a short form of the name. FUJI OSCAR 20 is found as CAR~20, its last six
// characters with the blank written as a tilde. A mere beginning such as AO-1 does not match.
TEST(PriorityLookup, ByPassNameCaseBlind)
{
    PriorityTable table;
    table.entries.push_back(*parsePriorityLine("AO-16 5 3 1 10 0000-2359", 0, 3));
    table.entries.push_back(*parsePriorityLine("\"FUJI OSCAR 20\" 4 2 0 5 0000-2359", 0, 3));
    EXPECT_EQ(table.entries[0].satName, "ao-16");
    EXPECT_EQ(findPrioritySatellite(table, "AO-16"), 0);
    EXPECT_EQ(findPrioritySatellite(table, "CAR~20"), 1);
    EXPECT_EQ(findPrioritySatellite(table, "car~20 rest"), 1);  // first token only
    EXPECT_EQ(findPrioritySatellite(table, "AO-1"), -1);
    EXPECT_EQ(findPrioritySatellite(PriorityTable{}, "AO-16"), -1);
}

// Both ends of the window count, in whole minutes: 0900 still holds at 09:00:59, and 0000-0000 is
// open for the first minute of the day. A window does not wrap past midnight, so 2200-0200 matches
// neither 23:00 nor 01:00.
TEST(PriorityRunTimes, WindowOfTheDayInLocalTime)
{
    ZoneGuard zone("CST6CDT,M3.2.0,M11.1.0");
    struct Case {
        const char* window;
        int hour, minute, second;
        bool inside;
    };
    const Case cases[] = {
        {"0000-2359", 0, 0, 0, true},  {"0000-2359", 12, 0, 0, true},   {"0000-2359", 23, 59, 59, true},
        {"0000-0000", 0, 0, 30, true}, {"0000-0000", 0, 1, 0, false},   {"2200-0200", 23, 0, 0, false},
        {"2200-0200", 1, 0, 0, false}, {"0830-0900", 8, 29, 59, false}, {"0830-0900", 9, 0, 59, true},
    };
    for (const Case& c : cases) {
        PriorityTable table;
        table.entries.push_back(*parsePriorityLine(std::string("AO-16 5 3 1 0 ") + c.window, 0, 3));
        // The pass times stay the same in every case. The instant handed to withinRunTimes
        // decides, not the pass's own AOS.
        PassRecord pass = makePass("AO-16", 0, 600);
        std::int32_t time = localInstant(2024, 7, 1, c.hour, c.minute, c.second);
        EXPECT_EQ(withinRunTimes(table, pass, time), c.inside) << c.window << " " << c.hour << ":" << c.minute;
        EXPECT_FALSE(withinRunTimes(table, makePass("UO-22", 0, 600), time));  // not in the table
    }
}

struct PriorityFileTest : ::testing::Test {
    ScratchDir dir;
    WatchedHost fake;
    // Taken from fake, so fake has to be declared before it.
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    PriorityTable table;
    PassList list;
};

TEST_F(PriorityFileTest, NameAloneWarnsAndFifteenSatellitesAtMost)
{
    std::string text = "; station satellites\n\nAO-16\n";
    // Together with AO-16 this makes sixteen satellites, one more than the table takes. The
    // priorities run through 2, 0, 1, so every third one is zero.
    for (int i = 2; i <= 16; ++i)
        text += "SAT-" + std::to_string(i) + " " + std::to_string(i % 3) + " 2 1 0 0000-2359\n";
    dir.write("quorvel.pri", text);
    list.hasHeader = true;
    EXPECT_EQ(loadPriorityFile(host, style, table, list, 0, 4, 0), 15);
    EXPECT_EQ(table.entries[0].satName, "ao-16");
    EXPECT_EQ(table.entries[0].priority, 0);
    EXPECT_EQ(table.entries[0].maxRuns, 4);
    EXPECT_EQ(table.entries.back().satName, "sat-15");  // the sixteenth satellite line is never read
    EXPECT_EQ(table.nonZeroCount, 9);                   // SAT-2..SAT-15 without the multiples of 3
    // A single window was shown, so both phrases below belong to it, and leaving out the sixteenth
    // satellite raises no warning of its own.
    ASSERT_EQ(fake.watcher.shown.size(), 1u);
    EXPECT_TRUE(fake.watcher.anyShown("Warning, ao-16 will not run, the Run Times in QUORVEL.PRI"));
    EXPECT_TRUE(fake.watcher.anyShown("are zero for this satellite!!!"));
}

// The letter B picks quorvelB.pri. A pass whose satellite is not in the table, here UO-22, gets
// priority 1.
TEST_F(PriorityFileTest, PassesOfAFileWithoutHeaderTakeTheirPriority)
{
    dir.write("quorvelB.pri", "AO-16 5 3 1 10 0000-2359\n\"FUJI OSCAR 20\" 9 1 0 0 0000-2359\n");
    list.passes = {makePass("AO-16", 0, 600), makePass("CAR~20", 0, 600), makePass("UO-22", 0, 600)};
    EXPECT_EQ(loadPriorityFile(host, style, table, list, 0, 3, 'B'), 2);
    EXPECT_EQ(list.passes[0].priority, 5);
    EXPECT_EQ(list.passes[1].priority, 9);
    EXPECT_EQ(list.passes[2].priority, 1);

    // With a header the list keeps its own priorities: the 2 set here survives although the file
    // says 5.
    list.hasHeader = true;
    list.passes[0].priority = 2;
    EXPECT_EQ(loadPriorityFile(host, style, table, list, 0, 3, 'B'), 2);
    EXPECT_EQ(list.passes[0].priority, 2);
    EXPECT_TRUE(fake.watcher.shown.empty());
}

TEST_F(PriorityFileTest, MissingFileGivesAnEmptyTable)
{
    // Left-over entries show that a failed load empties the table instead of keeping the old one.
    table.entries.resize(3);
    EXPECT_EQ(loadPriorityFile(host, style, table, list, 0, 3, 0), 0);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.nonZeroCount, 0);
}

}  // namespace
}  // namespace quorvel::scheduler
