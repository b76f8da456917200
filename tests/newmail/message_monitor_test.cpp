/*
 * Runs the whole message monitor on a scratch folder and fake devices and checks what it leaves
 * behind. The priority file names the satellites and their directories, the directory files there
 * supply the records, and matches go both to the screen and to a .mon file named after the
 * callsign. A scripted key ends the list, and a second one answers whether the directory files are
 * to be copied to .old and deleted. Keys must therefore be queued before each run, in the order
 * the program asks for them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "newmail/message_monitor.h"
#include "platform/files.h"
#include "support/recording_console.h"
#include "support/scratch_dir.h"

namespace quorvel::newmail {
namespace {

// Builds a line of eight quoted fields, of which the monitor's output shows the first, third and
// seventh, and the fifth is matched against the callsign.
std::string csvLine(const std::string& number, const std::string& sender, const std::string& destination,
                    const std::string& title)
{
    return "\"" + number + "\",\"1995-03-01\",\"" + sender + "\",\"0\",\"" + destination + "\",\"2048\",\"" + title +
           "\",\"0\"\r\n";
}

class MessageMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three satellites cover the cases: AO-16 has two matches and one miss, UO-22 has no
        // directory file at all, and KITSAT has a quoted name with blanks and a match on a longer
        // callsign.
        dir.write("quorvel.pri",
                  "; name pri runs kind elev times directory\r\n"
                  "AO-16 5 3 1 10 0000-2400 PB\\AO16\r\n"
                  "UO-22 5 3 1 10 0000-2400 PB\\UO22\r\n"
                  "\"KITSAT OSCAR 23\" 1 1 1 0 0000-2400 PB\\KO23\r\n");
        dir.write("pb/ao16/PRC_DL1.CSV", csvLine("1a2b", "W1AW", "N0ABC", "Hello") +
                                             csvLine("1a2c", "K1XX", "ALL", "Not for us") +
                                             csvLine("1a2d", "DL9ZZ", "W1AW N0ABC", "Second"));
        dir.write("pb/ko23/prc_dl1.csv", csvLine("77", "G0AAA", "N0ABCD", "Longer call"));
    }

    int run(const std::vector<std::string>& args)
    {
        platform::CompanionHost h = fake.host();
        return runMessageMonitor(args, h);
    }

    testing::ScratchDir dir;
    testing::FakeCompanionHost fake;
};

TEST_F(MessageMonitor, ListsMatchesOnScreenAndInTheMonFile)
{
    // The x ends the wait after the list and the n declines the deletion.
    fake.keyboard.type("xn");
    EXPECT_EQ(run({"n0abc"}), 0);
    // The first match shares the satellite's line, later ones start with blanks in place of the
    // name, and a satellite without matches still gets its name. The callsign was typed in small
    // letters, but the file name has it in capitals.
    EXPECT_EQ(dir.read("N0ABC.mon"),
              "ao-16    1a2b     W1AW   Hello\r\n"
              "            1a2d    DL9ZZ   Second\r\n"
              "uo-22\r\n"
              "kitsat oscar 23      77    G0AAA   Longer call\r\n");
    EXPECT_EQ(fake.console.text,
              "New messages for N0ABC:\n"
              "  Bird    File #   Sender   Title\n"
              " ao-16:     1a2b     W1AW   Hello\n"
              "            1a2d    DL9ZZ   Second\n"
              " uo-22: \n"
              "kitsat oscar 23:       77    G0AAA   Longer call\n"
              "Delete CSV files? (N/y)");
    EXPECT_EQ(fake.console.clears, 2);
    EXPECT_TRUE(fake.console.cursorVisible);
    EXPECT_TRUE(fake.commands.lines.empty());
    EXPECT_EQ(fake.keyboard.pending(), 0u);
}

TEST_F(MessageMonitor, NoArgumentGivesTheUsage)
{
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(fake.console.text,
              "\nUsage: NEBULT callsign\n\n   where callsign is the text from the destination field\n"
              "   that you wish to match.\n");
    EXPECT_EQ(fake.console.clears, 1);
}

TEST_F(MessageMonitor, AnswersOtherThanYLeaveTheFiles)
{
    // 13 is Enter and 27 is Escape, so neither the default nor a cancel may run a command.
    for (int answer : {int{'n'}, int{'N'}, 13, 27, int{'x'}}) {
        // A new host for each answer, so that no commands or keys carry over from the one before.
        testing::FakeCompanionHost host;
        host.keyboard.typeKey('x');
        host.keyboard.typeKey(answer);
        platform::CompanionHost h = host.host();
        EXPECT_EQ(runMessageMonitor({"N0ABC"}, h), 0);
        EXPECT_TRUE(host.commands.lines.empty()) << answer;
    }
}

// The interpreter's copy and del, enough for "copy A B " and "del A ".
int copyAndDelete(const std::string& line)
{
    // A del line has no third word, which leaves the target empty. Errors are dropped on purpose:
    // UO-22 has no file, so its copy fails here and the run has to go on.
    std::istringstream words(line);
    std::string command, from, to;
    words >> command >> from >> to;
    std::error_code ignored;
    if (command == "copy")
        std::filesystem::copy_file(platform::hostPath(from), platform::hostPath(to),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    if (command == "del") std::filesystem::remove(platform::hostPath(from), ignored);
    return 0;
}

TEST_F(MessageMonitor, YCopiesEveryDirectoryFileToOldAndDeletesIt)
{
    for (char answer : {'y', 'Y'}) {
        // The first pass deletes the directory files, so they are written again before the second
        // answer is tried.
        SetUp();
        testing::FakeCompanionHost host;
        host.commands.onRun = copyAndDelete;
        host.keyboard.typeKey('x');
        host.keyboard.typeKey(answer);
        platform::CompanionHost h = host.host();
        EXPECT_EQ(runMessageMonitor({"N0ABC"}, h), 0);
        const std::vector<std::string> expected = {
            "copy PB\\AO16\\PRC_DL1.CSV PB\\AO16\\PRC_DL1.old ", "del PB\\AO16\\PRC_DL1.csv ",
            "copy PB\\UO22\\PRC_DL1.CSV PB\\UO22\\PRC_DL1.old ", "del PB\\UO22\\PRC_DL1.csv ",
            "copy PB\\KO23\\PRC_DL1.CSV PB\\KO23\\PRC_DL1.old ", "del PB\\KO23\\PRC_DL1.csv "};
        EXPECT_EQ(host.commands.lines, expected);
        // The first command follows the prompt on the same line, because no line end is printed
        // after the answer.
        EXPECT_NE(host.console.text.find("(N/y)copy PB\\AO16\\PRC_DL1.CSV PB\\AO16\\PRC_DL1.old \n"
                                         "del PB\\AO16\\PRC_DL1.csv \n"),
                  std::string::npos);
        EXPECT_FALSE(dir.exists("pb/ao16/PRC_DL1.CSV"));
        EXPECT_NE(dir.read("pb/ao16/PRC_DL1.old").find("Hello"), std::string::npos);
        EXPECT_FALSE(dir.exists("pb/ko23/prc_dl1.csv"));
    }
}

// With no handler set the commands are only recorded, so no .old file comes into being. Before
// each del the monitor has to see the copy on disk; otherwise the only copy of a directory would
// be lost.
TEST_F(MessageMonitor, NoDeleteWhenTheCopyFailed)
{
    fake.keyboard.type("xy");  // the copies make nothing
    run({"N0ABC"});
    EXPECT_EQ(fake.commands.lines, (std::vector<std::string>{"copy PB\\AO16\\PRC_DL1.CSV PB\\AO16\\PRC_DL1.old ",
                                                             "copy PB\\UO22\\PRC_DL1.CSV PB\\UO22\\PRC_DL1.old ",
                                                             "del PB\\UO22\\PRC_DL1.csv ",  // nothing there to lose
                                                             "copy PB\\KO23\\PRC_DL1.CSV PB\\KO23\\PRC_DL1.old "}));
}

TEST_F(MessageMonitor, RecordLimitAndPageWaits)
{
    std::string many, more;
    for (int i = 0; i < 100; ++i) many += csvLine(std::to_string(i), "W1AW", "N0ABC", "t");
    for (int i = 100; i < 160; ++i) more += csvLine(std::to_string(i), "W1AW", "N0ABC", "t");
    // The files hold 160 matches, and the limit of 150 counts over all satellites together: 100
    // come from AO-16 and 50 of the 60 from UO-22. KO-23 has a match of its own but gets a bare
    // line.
    dir.write("pb/ao16/PRC_DL1.CSV", many);
    dir.write("pb/uo22/PRC_DL1.CSV", more);
    // 100 + 50 record lines and the empty KO-23 line: a wait after lines 25, 50, ... 150,
    // then the end-of-list wait and the answer.
    fake.keyboard.type("123456xn");
    EXPECT_EQ(run({"N0ABC"}), 0);
    // No key left over shows that the number of waits was exactly as planned.
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    std::string mon = dir.read("N0ABC.mon");
    EXPECT_NE(mon.find("     149     W1AW   t\r\nkitsat oscar 23\r\n"), std::string::npos);
    EXPECT_EQ(mon.find("     150 "), std::string::npos);  // the 151st matching line is never read
}

TEST_F(MessageMonitor, MonFileThatCannotBeCreatedLeavesTheScreenList)
{
    // A directory that already has the name keeps the file from being created, whatever rights the
    // test runs with.
    std::filesystem::create_directory("N0ABC.mon");
    fake.keyboard.type("xn");
    EXPECT_EQ(run({"N0ABC"}), 0);
    EXPECT_NE(fake.console.text.find(" ao-16:     1a2b     W1AW   Hello\n"), std::string::npos);
}

TEST_F(MessageMonitor, MissingPriorityFileGivesAnEmptyList)
{
    std::filesystem::remove("quorvel.pri");
    // Even a y runs no commands, as there are no satellites to clean up after.
    fake.keyboard.type("xy");
    EXPECT_EQ(run({"N0ABC"}), 0);
    EXPECT_EQ(dir.read("N0ABC.mon"), "");
    EXPECT_TRUE(fake.commands.lines.empty());
}

TEST_F(MessageMonitor, GarbageDirectoryFilesNeverCrash)
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(9);
    std::string binary;
    for (int i = 0; i < 20000; ++i) binary.push_back(static_cast<char>(random() & 0xFF));
    std::string junk = "\"\"\",\",\"\",\"N0ABC\r\n\"" + std::string(1000, 'x') + "\",\"N0ABC\r\n";
    for (int i = 0; i < 50; ++i) junk += std::string(1000, '"') + "\r\n" + std::string(1000, ',') + "\n";
    dir.write("pb/ao16/PRC_DL1.CSV", "no quotes, N0ABC, here\r\n" + std::string(1000, 'N') + "\n" + junk);
    dir.write("pb/uo22/PRC_DL1.CSV", binary);
    dir.write("pb/ko23/PRC_DL1.CSV", "\"1\",\"\",\"S\",\"\",\"N0ABC" + std::string(2000, 'A'));  // no line end
    // More keys than the other tests need, since garbage may match and bring up page waits; an x
    // at the delete question means no.
    for (int i = 0; i < 20; ++i) fake.keyboard.typeKey('x');
    EXPECT_EQ(run({"N0ABC"}), 0);
    // The cut-off last line still gives a record: number and sender are there, the overlong
    // destination contains the callsign, and the title is empty.
    EXPECT_NE(dir.read("N0ABC.mon").find("kitsat oscar 23       1        S   \r\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::newmail
