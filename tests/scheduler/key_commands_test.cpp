/*
 * Presses single command keys against a scratch station and checks what the key did: the LoopExit
 * it returned, the changed station state, the child command lines, and the text on the screen. A
 * test first fills station.list, station.config or the priority table, then scripts the answers to
 * prompts with keyboard.type or keyAt, because press runs the whole command, prompts included,
 * before it returns. Editors are played by commands.onRun, which writes the file the user would
 * have saved. Generation, abort times and path listings go to callbacks in parts, so only their
 * arguments are checked.
 */
#include "scheduler/key_commands.h"

#include <gtest/gtest.h>

#include "host/keyboard.h"
#include "station/pass_file.h"
#include "support/command_test_support.h"
#include "support/schedule_test_support.h"

namespace quorvel::scheduler {
namespace {

namespace key = platform::key;
using testing::kCommandTestStart;
using testing::makePass;

// Builds n passes one hour apart that alternate AO-16 (even index) and UO-22 (odd index). The
// first starts an hour after the test clock's start, so passes(3) begin at +3600, +7200 and +10800
// seconds, well outside any alarm window of a minute.
std::vector<PassRecord> passes(int n, int priority = 1)
{
    std::vector<PassRecord> out;
    for (int i = 0; i < n; ++i)
        out.push_back(makePass(i % 2 ? "UO-22" : "AO-16", kCommandTestStart + 3600 * (i + 1), 600, 30, priority));
    return out;
}

// Gives the text of a pass file for the list, two heading lines and then one line per pass. It
// serves both as the editor's result and as the expected content of pass.bak, so the heading must
// match what the station itself writes.
std::string passFileText(const std::vector<PassRecord>& list)
{
    std::string text =
        "Quorvel Version 1.970 pass file, time is UTC+0\n"
        " Satellite  DATE    AOS    MAX    LOS    EPOCH MAX/EL_AZ  ORBIT   ABORT  \n";
    for (const PassRecord& pass : list) text += formatPassLine(pass);
    return text;
}

class KeyCommands : public testing::CommandFixture {
protected:
    // Replaces the priority table by n entries named sat01, sat02 and so on, all with priority 1;
    // satellites(0) leaves it empty.
    void satellites(int n)
    {
        station.priorities.entries.clear();
        for (int i = 1; i <= n; ++i) {
            SatellitePriority entry;
            entry.satName = console::formatLine("sat%02d", i);
            entry.priority = 1;
            station.priorities.entries.push_back(entry);
        }
    }
};

TEST(KeyTable, CapitalsActAsSmallLettersAndCtrlKeysAreNotLetters)
{
    EXPECT_EQ(commandKey('C'), 'c');
    EXPECT_EQ(commandKey(key::kF1), key::kF1);
    EXPECT_EQ(findKeyCommand('C'), findKeyCommand('c'));
    // In ASCII 12 is Ctrl-L and 20 is Ctrl-T. Folding capitals must not touch them, or they would
    // land on the commands of 'l' and 't'.
    ASSERT_NE(findKeyCommand(12), nullptr);
    ASSERT_NE(findKeyCommand(20), nullptr);
    EXPECT_EQ(findKeyCommand(12)->what, "TrakBox: load satellite");
    EXPECT_EQ(findKeyCommand('L')->what, "OrbitDRV: load");
    EXPECT_EQ(findKeyCommand(20)->what, "TrakBox: terminal");
    EXPECT_EQ(findKeyCommand('T')->what, "dumb terminal");
    for (int unused : std::vector<int>{'q', 'Q', 'y', 1, key::kInsert, key::kLeft, 0})
        EXPECT_EQ(findKeyCommand(unused), nullptr) << unused;
}

TEST_F(KeyCommands, PassWindowScrolling)
{
    station.config.passesToDisplay = 4;
    struct Case {
        int passes;
        int top;
        int key;
        int expected;
    };
    // With four rows the top index runs from 0 to passes - 4, and never below 0: 30 passes stop at
    // 26, while 3 passes stay at 0. A page moves by four and is then clamped, so 5 goes to 9 but
    // 24 stops at 26, and 2 goes up to 0 rather than -2.
    for (const Case& c : {Case{30, 5, key::kEnd, 26}, Case{3, 0, key::kEnd, 0}, Case{30, 20, key::kHome, 0},
                          Case{30, 5, key::kPageUp, 1}, Case{30, 2, key::kPageUp, 0}, Case{30, 5, key::kPageDown, 9},
                          Case{30, 24, key::kPageDown, 26}, Case{30, 0, key::kUp, 0}, Case{30, 26, key::kDown, 26},
                          Case{30, 7, key::kDown, 8}, Case{3, 0, key::kPageDown, 0}}) {
        station.list.passes = passes(c.passes);
        station.list.windowTop = c.top;
        EXPECT_EQ(press(c.key), LoopExit::none);
        EXPECT_EQ(station.list.windowTop, c.expected) << c.passes << " " << c.top << " " << c.key;
    }
    // Top index 26 is shown as pass 27, since the window numbers passes from 1.
    station.list.passes = passes(30);
    press(key::kEnd);
    EXPECT_EQ(screen.rowText(3, 28, 30), " 27");  // the pass window was redrawn
}

TEST_F(KeyCommands, PlusMinusAndKill)
{
    station.list.passes = passes(3);
    station.alarmDone = true;
    press('+');
    EXPECT_EQ(station.list.currentPass, 1);
    EXPECT_FALSE(station.alarmDone);
    press('-');
    // The second minus finds the first pass already current and must stop there, not step to -1.
    press('-');
    EXPECT_EQ(station.list.currentPass, 0);
    // Kill sets the current pass to priority 0, keeps it in the list, and moves on to the next
    // one.
    press('k');
    EXPECT_EQ(station.list.passes[0].priority, 0);
    EXPECT_EQ(station.list.passes[1].priority, 1);
    EXPECT_EQ(station.list.currentPass, 1);
    EXPECT_TRUE(station.list.listChanged);
    EXPECT_EQ(screen.rowText(3, 28, 34), "  1  0 ");
}

TEST_F(KeyCommands, CapitalCEditsTheConfigurationAndReadsItAgain)
{
    station.suffix = 'B';
    station.list.passes = passes(2);
    station.alarmDone = true;
    station.list.currentBlinks = true;
    // A small-letter name, so that displaySatelliteCaps 1 in the edited file has something visible
    // to change.
    station.keps.sets[0].name = "ao-10";
    station.keps.count = 1;
    commands.onRun = [&](const std::string& line) {
        if (line == "ted3.com quorvelB.cfg")
            dir.write("quorvelB.cfg", "swapType 16\ndisplaySatelliteCaps 1\nbackgroundColor 1\nmycall N0CALL\n");
        return 0;
    };
    EXPECT_EQ(press('C'), LoopExit::none);
    EXPECT_EQ(commands.lines, std::vector<std::string>{"ted3.com quorvelB.cfg"});
    EXPECT_TRUE(keyboard.shown("swapType will not be changed until you quit Quorvel!"));
    EXPECT_EQ(station.config.swapType, 3);  // the old one stays in force
    EXPECT_EQ(station.keps.sets[0].name, "AO-10");
    EXPECT_EQ(station.config.mycall, "N0CALL");
    EXPECT_EQ(station.style.backgroundColor, 1);
    EXPECT_TRUE(station.list.listChanged);
    EXPECT_FALSE(station.alarmDone);
    EXPECT_FALSE(station.list.currentBlinks);
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.rowText(24, 1, 26).substr(4, 8), "  N0CALL");  // the whole screen was redrawn
}

TEST_F(KeyCommands, CtrlBStartsTheSaverAndTheConfigurationEditSetsItUpAgain)
{
    station.list.passes = passes(2);
    station.config.screenSaver.screenSaveSeconds = 300;
    station.configureSaver();
    // Ctrl-B puts the idle count at the full delay, 300 here, instead of waiting for the seconds
    // to pass.
    EXPECT_EQ(press(platform::key::ctrl('b')), LoopExit::none);
    EXPECT_EQ(station.saver.idleSeconds(), 300);
    commands.onRun = [&](const std::string&) {
        dir.write("quorvel.cfg", "swapType 3\nscreenSaveSeconds 7\nscreenSaveMode 2\n");
        return 0;
    };
    press('C');
    EXPECT_EQ(station.saver.mode(), saver::SaverMode::LinePatterns);
    EXPECT_EQ(station.saver.idleSeconds(), 0);  // the editor, a child, took the saver down
    // The count of 7 shows that the saver now works with the delay from the edited file, not the
    // earlier 300.
    press(platform::key::ctrl('b'));
    EXPECT_EQ(station.saver.idleSeconds(), 7);
}

TEST_F(KeyCommands, ConfigurationEditInsideTheAlarmWindowKeepsTheAlarmDone)
{
    // AOS is 30 seconds away and beepBefore is 60, so the pass is already inside its alarm window.
    // Clearing alarmDone here, as the edit does for passes an hour away, would sound the same
    // alarm twice.
    station.list.passes = {makePass("AO-16", kCommandTestStart + 30, 900)};
    station.alarmDone = true;
    station.list.currentBlinks = true;
    dir.write("quorvel.cfg", "beepBefore 60\n");
    press('c');
    EXPECT_TRUE(station.alarmDone);
    EXPECT_TRUE(station.list.currentBlinks);
}

TEST_F(KeyCommands, ShellViewAndUserCommands)
{
    station.config.userCommand = {"dir", "pb.exe", "pg.exe"};
    station.config.userCommandCount = 3;
    station.config.vCommand = "list pass.log";
    std::string firstRow;
    commands.onRun = [&](const std::string&) {
        // Taken while the child runs, because the screen is redrawn afterwards; it must already be
        // blank when the child starts.
        firstRow = screen.rowText(1);
        return 0;
    };
    press(key::kF2);
    press('v');
    EXPECT_EQ(commands.lines, (std::vector<std::string>{"pb.exe", "list pass.log"}));
    station.config.dosCommand = "menu.bat";
    press('D');
    EXPECT_EQ(commands.lines.back(), "menu.bat");
    EXPECT_EQ(firstRow, std::string(80, ' '));

    // An empty dosCommand and a user command that is not defined both start
    // the interactive command interpreter (only when swapping).
    runner.settings.swapType = 3;
    swap::setUpSwapping(swapState, 3);
    commands.lines.clear();
    station.config.dosCommand.clear();
    press('d');
    // F2 ran entry 1 of userCommand, so F5 asks for entry 4, beyond the three that are defined.
    press(key::kF5);
    EXPECT_EQ(commands.lines, (std::vector<std::string>{"", ""}));
}

TEST_F(KeyCommands, EditedPassFileWithAnotherCountShowsTheWarning)
{
    std::vector<PassRecord> list = passes(4);
    station.list.passes = list;
    station.list.currentPass = 2;
    std::vector<PassRecord> edited = list;
    // The callback holds edited by reference, so changing that list below changes what the next
    // press of 'e' writes.
    commands.onRun = [&](const std::string&) {
        dir.write("pass.txt", passFileText(edited));
        return 0;
    };
    keyboard.keyAt(clock.milliseconds() + 60000, ' ');  // for the warning
    press('e');
    EXPECT_TRUE(keyboard.shown("Be careful where you type!"));
    EXPECT_FALSE(keyboard.shown("Warning, a different number"));
    EXPECT_EQ(station.list.currentPass, 2);

    // Three passes are left, and current index 2 is still valid as the last of them, so it is
    // kept.
    edited.pop_back();
    station.list.listChanged = true;  // saved before the editor starts
    press('e');
    EXPECT_TRUE(keyboard.shown("Warning, a different number of passes have been loaded."));
    EXPECT_EQ(station.list.count(), 3);
    EXPECT_EQ(station.list.currentPass, 2);
    EXPECT_FALSE(station.list.listChanged);
    EXPECT_EQ(commands.lines, (std::vector<std::string>{"ted3.com pass.txt", "ted3.com pass.txt"}));
    EXPECT_EQ(dir.read("pass.bak"), passFileText(list));  // the save before the editor kept the file of the first

    // A file with headings but no passes cannot be carried on with, so the key ends fatally.
    edited.clear();
    EXPECT_TRUE(press('e').isFatal());
    EXPECT_TRUE(keyboard.shown("Could not load pass file, aborting"));
    EXPECT_EQ(fatalMessage, "\nSort file failure returning from editor\n");
}

TEST_F(KeyCommands, PriorityEditRecomputesAbortTimesUnlessYKeepsThem)
{
    station.list.passes = passes(3, 5);
    station.list.passes[0].abortTime = kCommandTestStart + 4000;
    station.list.hasHeader = true;
    std::vector<bool> resets;
    // These checks run at each recomputation: the range covers the whole list, end excluded, and
    // the lookahead is the number of satellites in the priority table.
    parts.onAbortTimes = [&](PassList& list, const PriorityTable& table, int first, int end, int lookahead,
                             int abortMin, int, bool reset) {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(end, list.count());
        EXPECT_EQ(lookahead, table.count());
        EXPECT_EQ(abortMin, 60);
        resets.push_back(reset);
        return 0;
    };
    keyboard.type(" Y");
    press('p');
    EXPECT_EQ(commands.lines, std::vector<std::string>{"ted3.com quorvel.pri"});
    EXPECT_TRUE(keyboard.shown("If you wish to keep present abort times, press  Y ?"));
    EXPECT_TRUE(resets.empty());
    EXPECT_FALSE(station.list.listChanged);

    keyboard.type(" n");
    press('p');
    EXPECT_EQ(resets, std::vector<bool>{true});
    // The callback above alters no pass, yet the recomputation marks the list as changed.
    EXPECT_TRUE(station.list.listChanged);

    dir.write("quorvel.pri", "UO-22 3 2 1 0 0000-2359\n");
    press('p');
    EXPECT_EQ(resets.size(), 2u);
    EXPECT_EQ(station.list.passes[0].priority, 5);  // AO-16 is not in the file
    EXPECT_EQ(station.list.passes[1].priority, 3);  // priorities are copied into the passes
    EXPECT_TRUE(station.list.hasHeader);
}

TEST_F(KeyCommands, TrackNowWithElevenSatellites)
{
    satellites(11);
    // Choices count 1 to 9 and then a, b and so on, so 'b' is the eleventh satellite, index 10.
    keyboard.type("b");
    EXPECT_EQ(press('s'), LoopExit::trackNow);
    EXPECT_EQ(station.chosenSatellite, 10);
    EXPECT_TRUE(keyboard.shown("9 - sat09"));
    EXPECT_TRUE(keyboard.shown("a - sat10"));
    EXPECT_TRUE(keyboard.shown("b - sat11"));
    EXPECT_TRUE(keyboard.shown("0 - return to Quorvel"));

    station.chosenSatellite = -1;
    // With eleven satellites 'c' would be the twelfth, so it chooses nothing, and the -1 set above
    // must survive.
    keyboard.type("c");
    EXPECT_EQ(press('s'), LoopExit::none);
    keyboard.type("0");
    EXPECT_EQ(press('s'), LoopExit::none);
    EXPECT_EQ(station.chosenSatellite, -1);
}

TEST_F(KeyCommands, TrackNowListsASixteenthSatelliteThatCannotBeChosen)
{
    satellites(16);
    keyboard.type("g");
    EXPECT_EQ(press('s'), LoopExit::none);
    EXPECT_TRUE(keyboard.shown("g - sat16"));
    EXPECT_EQ(station.chosenSatellite, -1);
    // The last choice that works is f, index 14, and a capital counts as the small letter.
    keyboard.type("F");
    EXPECT_EQ(press('s'), LoopExit::trackNow);
    EXPECT_EQ(station.chosenSatellite, 14);

    satellites(0);
    EXPECT_EQ(press('s'), LoopExit::none);  // no prompt without satellites
}

TEST_F(KeyCommands, GenerationMenu)
{
    station.list.passes = passes(3);
    station.list.currentPass = 2;
    keyboard.type("7");
    press('g');  // a choice the menu does not offer: the list stays
    EXPECT_TRUE(keyboard.shown("3 - Print azimuth and elevation for a single pass"));
    EXPECT_EQ(station.list.count(), 3);

    // The count is noted at the time of the call, which shows that choice 2 empties the list
    // before generating while choice 1 hands over the three passes. The final 7 adds no call.
    std::vector<std::pair<int, int>> calls;  // choice, count seen
    parts.onGenerate = [&](Station& s, int choice) {
        calls.push_back({choice, s.list.count()});
        return MaybeFatal();
    };
    keyboard.type("1");
    press('g');
    keyboard.type("2");
    press('g');
    keyboard.type("7");
    press('g');
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 0}}));
    EXPECT_EQ(station.list.currentPass, 0);

    parts.onGenerate = [](Station&, int) {
        return MaybeFatal(Fatal{"pass.tmp file could not be opened for write.\n"});
    };
    keyboard.type("1");
    EXPECT_TRUE(press('g').isFatal());
    EXPECT_EQ(fatalMessage, "pass.tmp file could not be opened for write.\n");
}

TEST_F(KeyCommands, PathListingOfOnePassStepsBySixtySecondsByDefault)
{
    station.list.passes = passes(3);
    satellites(1);
    std::vector<std::tuple<int, int, bool>> listings;
    parts.onListPath = [&](Station&, int index, int step, bool printer) { listings.push_back({index, step, printer}); };
    // The 3 picks the menu entry, and the rest are answers ended by Enter: pass 2 (index 1), an
    // empty step that gives 60, and an empty output choice that gives the screen.
    keyboard.type("32\r\r\r");
    press('g');
    // Pass 3 with step -5: a negative step falls back to 60 as well, and output choice 1 is the
    // printer.
    keyboard.type("33\r-5\r1\r");
    press('g');
    keyboard.type("31\r30\r2\r");
    press('g');
    keyboard.type("34\r");  // no such pass
    press('g');
    EXPECT_EQ(listings, (std::vector<std::tuple<int, int, bool>>{{1, 60, false}, {2, 60, true}, {0, 30, false}}));
    EXPECT_TRUE(keyboard.shown("Enter number of seconds to step by [60 default]."));
    EXPECT_TRUE(keyboard.shown("Your Entry?"));
}

TEST_F(KeyCommands, LoopExitsAndKeysForTheSatelliteWindow)
{
    EXPECT_EQ(press('j'), LoopExit::idleTask);
    EXPECT_EQ(press('X'), LoopExit::exitProgram);
    // The key is only stored for the satellite window to act on; the command itself does not leave
    // the loop.
    EXPECT_EQ(press(key::kCtrlPageUp), LoopExit::none);
    EXPECT_EQ(station.satelliteWindowKey, key::kCtrlPageUp);
    // Whatever these keys do, they must neither leave the loop nor start a child, which the empty
    // command list below confirms.
    for (int later : std::vector<int>{'a', 'r', 'n', 'l', 'o', 'u', 'f', 2, 'q'}) {
        EXPECT_EQ(press(later), LoopExit::none) << later;
    }
    EXPECT_TRUE(commands.lines.empty());
}

}  // namespace
}  // namespace quorvel::scheduler
