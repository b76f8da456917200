/*
 * Checks how a priority file line yields a satellite's name and directory, which lines are passed
 * over, and how many entries a whole file may give.
 */
#include <gtest/gtest.h>

#include "newmail/monitor_satellites.h"
#include "support/scratch_dir.h"

namespace quorvel::newmail {
namespace {

TEST(MonitorSatellites, NameAndDirectoryOfAPriorityLine)
{
    struct Case {
        const char* line;
        const char* name;
        const char* directory;
    };
    // Names come out in small letters and keep their last 20 characters, so the 25 letters A to Y
    // lose A to E. The fields between may be split by blanks, tabs or commas, and a line that ends
    // early still makes an entry with an empty directory.
    for (const Case& c : {
             Case{"AO-16 5 3 1 10 0000-2400 C:\\PB\\AO16", "ao-16", "C:\\PB\\AO16"},
             Case{"UO-22\t5,3,1,10\t0000 2400\tD:\\UO22", "uo-22", "D:\\UO22"},
             Case{"\"FUJI OSCAR 20\" 1 1 1 0 0800-2000 C:\\PB\\FO20", "fuji oscar 20", "C:\\PB\\FO20"},
             Case{"\"FUJI OSCAR 20\"1 1 1 0 0800-2000 C:\\PB\\FO20", "fuji oscar 20", "C:\\PB\\FO20"},
             Case{"AO-16 5 3 1 10 0000-2400 C:\\PB STATION\\AO16", "ao-16", "C:\\PB"},  // ends at the blank
             Case{"AO-16 5 3 1 10 08:30-2400 C:\\PB", "ao-16", "C:\\PB"},
             Case{"ABCDEFGHIJKLMNOPQRSTUVWXY 1 1 1 0 0000-2400 C:\\X", "fghijklmnopqrstuvwxy", "C:\\X"},
             Case{"AO-16 5 3 1 10 0000-2400 C:\\A234567890123456789012345678901234567890", "ao-16",
                  "C:\\A23456789012345678901234567890123456"},  // 39 characters
             Case{"AO-16", "ao-16", ""},
             Case{"AO-16 5 3 1 10 0000-2400", "ao-16", ""},
         }) {
        MonitorSatellite satellite;
        ASSERT_TRUE(parseMonitorSatellite(c.line, satellite)) << c.line;
        EXPECT_EQ(satellite.name, c.name) << c.line;
        EXPECT_EQ(satellite.directory, c.directory) << c.line;
    }
}

TEST(MonitorSatellites, LinesThatMakeNoEntry)
{
    MonitorSatellite satellite;
    // An empty line, a comment, a quote that is never closed and a line of blanks.
    for (const char* line : {"", "; AO-16 5 3 1 10 0000-2400 C:\\PB", "\"AO-16 5 3 1 10 0000-2400 C:\\PB", "   \t "})
        EXPECT_FALSE(parseMonitorSatellite(line, satellite)) << line;
}

TEST(MonitorSatellites, FileGivesAtMostFifteenEntriesInOrder)
{
    testing::ScratchDir dir;
    std::string text = "; station satellites\r\n\r\n";
    // Two lines more than the limit; the comment and the empty line before them take up none of
    // the 15 places.
    for (int i = 1; i <= 17; ++i)
        text += "SAT" + std::to_string(i) + " 1 1 1 0 0000-2400 C:\\PB\\S" + std::to_string(i) + "\r\n";
    dir.write("QUORVEL.PRI", text);
    // The file was written in capitals, so the name has to be matched without regard to case.
    std::vector<MonitorSatellite> satellites = readMonitorSatellites("quorvel.pri");
    ASSERT_EQ(satellites.size(), 15u);
    EXPECT_EQ(satellites[0].name, "sat1");
    EXPECT_EQ(satellites[14].directory, "C:\\PB\\S15");
    EXPECT_TRUE(readMonitorSatellites("missing.pri").empty());
}

}  // namespace
}  // namespace quorvel::newmail
