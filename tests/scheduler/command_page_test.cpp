/*
 * Checks the command page, the status lines and the logo by drawing them on a headless screen and
 * reading characters and colours back. The tests fill in the station's fields, then draw directly
 * or send a key through press, which hands it to handleKey, and compare rows with text filled up
 * to the panel's 26 columns. The page index in station.commandPage counts from 0 while the screen
 * counts from 1. The fixture is built anew for each test, but steps inside one test build on what
 * earlier steps drew and set.
 */
#include "scheduler/command_page.h"

#include <gtest/gtest.h>

#include "host/keyboard.h"
#include "support/command_test_support.h"
#include "support/schedule_test_support.h"

namespace quorvel::scheduler {
namespace {

namespace key = platform::key;
using testing::makePass;

// The fixture's row() reads 26 columns, so expected text needs its trailing blanks, and a match
// also proves that the rest of the row is empty. resize cuts as well as fills: an expected text
// over 26 characters would lose its end here.
std::string padded(std::string text)
{
    text.resize(26, ' ');
    return text;
}

class CommandPage : public testing::CommandFixture {
protected:
    CommandPage()
    {
        station.lastRunText = "Last: No Data";
        // The pass starts ten minutes after the test clock's start. Its name is what the "Next:"
        // line and the CW beep label show.
        station.list.passes = {makePass("AO-10", testing::kCommandTestStart + 600, 900)};
    }
    // Both ends count, so rows(3, 19) gives 17 strings.
    std::vector<std::string> rows(int from, int to) const
    {
        std::vector<std::string> out;
        for (int r = from; r <= to; ++r) out.push_back(row(r));
        return out;
    }
};

TEST_F(CommandPage, FirstPageAndLogo)
{
    // The second argument is the page step: 0 redraws the current page, 1 and -1 turn it.
    drawCommandPage(station, 0);
    std::vector<std::string> expected;
    for (const char* text :
         {"Last: No Data", "Commands Page 1 of 5:", " Tab  go to page 2 of 5", "Pass Window Scrolling:",
          "  PgUp  PgDn  Home  End ", "  \x18  \x19", "More Commands:", " + -  Change next pass", " b  <B>eep",
          " c  Edit <C>onfig. data", " d  Shell to <D>os", " e  <E>dit pass data", " g  <G>enerate pass data",
          " k  <K>ill current pass", " m  compose <M>essage", " p  Edit <P>riority data", " x  E<X>it Quorvel"})
        expected.push_back(padded(text));
    EXPECT_EQ(rows(3, 19), expected);
    EXPECT_EQ(row(24), padded(" \xF4   Quorvel"));
    EXPECT_EQ(row(25), padded(" \xF5uorvel 1.970 de  QVRL"));
    // cellAt takes the column first, then the row, and the low four bits of a text attribute are
    // the foreground colour. Row 6 is a heading and row 7 a command line, so their colours differ
    // by setting.
    EXPECT_EQ(screen.cellAt(2, 6).attr & 0x0F, station.config.titleColor);
    EXPECT_EQ(screen.cellAt(2, 7).attr & 0x0F, station.config.commandColor);
    EXPECT_EQ(screen.cellAt(1, 3).attr & 0x0F, station.config.futurePassColor);
    EXPECT_EQ(screen.cellAt(2, 25).attr & 0x0F, station.config.logoColor);
}

TEST_F(CommandPage, ConfiguredTextsShowTheirLastTwentyCharacters)
{
    struct Case {
        int beepMode;
        std::string externalBeepPath;
        std::string line11;
    };
    // Two characters over the limit, so the label must lose exactly the leading "c:".
    ASSERT_EQ(std::string("c:\\qv\\alarm\\siren2.exe").size(), 22u);
    // Mode 2 shows the external path or a notice when it is empty, and mode 1 names the next pass.
    // Modes 0 and 7 both give the standard label, so an unknown mode falls back to it and the path
    // "x" is ignored.
    for (const Case& c :
         {Case{2, "c:\\qv\\alarm\\siren2.exe", " b  \\qv\\alarm\\siren2.exe"}, Case{2, "", " b  NO EXTERNAL PATH"},
          Case{1, "", " b  CW test 'AO-10'"}, Case{0, "x", " b  <B>eep"}, Case{7, "x", " b  <B>eep"}}) {
        station.config.beepMode = static_cast<std::int16_t>(c.beepMode);
        station.config.externalBeepPath = c.externalBeepPath;
        screen.clearWindow();  // a changed setting comes with a cleared main screen
        drawCommandPage(station, 0);
        EXPECT_EQ(row(11), padded(c.line11)) << c.beepMode;
    }
    // 28 characters: the last 20 begin after "command ", at "/c".
    station.config.dosCommand = "command /c c:\\tools\\menu.bat";
    drawCommandPage(station, 0);
    EXPECT_EQ(row(13), padded(" d  /c c:\\tools\\menu.bat"));
}

TEST_F(CommandPage, TabWrapsFromFiveToOneAndShiftTabFromOneToFive)
{
    // Index 4 is the fifth and last page, so the Tab hint has to name page 1.
    station.commandPage = 4;
    drawCommandPage(station, 0);
    EXPECT_EQ(row(4), padded("Commands Page 5 of 5:"));
    EXPECT_EQ(row(5), padded(" Tab  go to page 1 of 5"));

    EXPECT_EQ(press(key::kTab), LoopExit::none);
    EXPECT_EQ(station.commandPage, 0);
    EXPECT_EQ(row(4), padded("Commands Page 1 of 5:"));
    EXPECT_EQ(row(19), padded(" x  E<X>it Quorvel"));

    press(key::kShiftTab);
    EXPECT_EQ(station.commandPage, 4);
    EXPECT_EQ(row(4), padded("Commands Page 5 of 5:"));
    EXPECT_EQ(row(7), padded(" x  E<X>it Quorvel"));  // no user commands
    EXPECT_EQ(row(19), padded(""));                   // page 1's lines were cleared

    // From page 5 the first Tab wraps to page 1 and the second reaches page 2.
    press(key::kTab);
    press(key::kTab);
    EXPECT_EQ(row(4), padded("Commands Page 2 of 5:"));
    EXPECT_EQ(row(5), padded(" Tab  go to page 3 of 5"));
}

TEST_F(CommandPage, SecondPageFollowsTheSoundSwitch)
{
    station.commandPage = 1;
    drawCommandPage(station, 0);
    EXPECT_EQ(row(11), padded("^b  <B>lank screen now"));
    EXPECT_EQ(row(12), padded(" i  Sound Enabled     "));
    EXPECT_EQ(row(16), padded(" v  <V>iew command"));
    EXPECT_EQ(row(17), padded(" x  E<X>it Quorvel"));
    // Either letter case flips the switch, and the label changes at once without a separate
    // redraw.
    press('i');
    EXPECT_TRUE(station.style.soundMuted);
    EXPECT_EQ(row(12), padded(" i  S<I>lent Operation"));
    press('I');
    EXPECT_FALSE(station.style.soundMuted);
    EXPECT_EQ(row(12), padded(" i  Sound Enabled     "));
}

TEST_F(CommandPage, DriverPageListsOnlyResidentDriversAndTheElementFile)
{
    station.commandPage = 2;
    drawCommandPage(station, 0);
    // With no driver resident the heading and its commands are left out, and the exit line moves
    // up to row 6.
    EXPECT_EQ(rows(6, 9), (std::vector<std::string>{padded(" x  E<X>it Quorvel"), padded(""),
                                                    padded("Keplerian filename:"), padded(" NO FILE FOUND")}));

    // RotorDRV and FlipDRV without OrbitDRV: the shared heading appears, but only the a, r, n and
    // f commands are listed.
    station.drivers = ResidentDrivers{true, false, true};
    station.keps.currentKepFile = "C:\\STATION\\KEPS\\ARCHIVE\\ORBS012N.ELE";  // 36 characters
    // One page on and one back ends on the same page, now drawn with the new drivers and file.
    drawCommandPage(station, 1);
    drawCommandPage(station, -1);
    EXPECT_EQ(rows(6, 13),
              (std::vector<std::string>{padded("OrbitDRV / RotorDRV Cmds:"), padded(" a  tr<A>ck with RotorDRV"),
                                        padded(" r  <R>otorDRV enable"), padded(" n  set rotor positio<N>"),
                                        padded(" f  <F>lip rotor state"), padded(" x  E<X>it Quorvel"), padded(""),
                                        padded("Keplerian filename:")}));
    // The last 25 characters in lower case: 36 less 25 drops the 11 of "C:\STATION\".
    EXPECT_EQ(row(14), padded(" keps\\archive\\orbs012n.ele"));
}

TEST_F(CommandPage, TrakBoxAndUserCommandPages)
{
    station.commandPage = 3;
    drawCommandPage(station, 0);
    EXPECT_EQ(rows(8, 12),
              (std::vector<std::string>{padded("^l  TrakBox <L>oad Sat."), padded("^t  TrakBox <T>erminal"),
                                        padded(" w  Update station data"), padded(" z  Update TrakBox Keps"),
                                        padded(" x  E<X>it Quorvel")}));
    // The third command has 33 characters and shows its last 20, from "s\setrig.exe" on.
    station.config.userCommand = {"dir", "pb.exe", "c:\\radio\\tools\\setrig.exe 145.800"};
    station.config.userCommandCount = 3;
    drawCommandPage(station, 1);
    EXPECT_EQ(rows(6, 10),
              (std::vector<std::string>{padded("User Defined Commands:"), padded(" F1  dir"), padded(" F2  pb.exe"),
                                        padded(" F3  s\\setrig.exe 145.800"), padded(" x  E<X>it Quorvel")}));
}

TEST_F(CommandPage, NextLineShowsCountdownDownAndUp)
{
    struct Case {
        std::string countdown;
        std::string line;
    };
    // The countdown text picks the wording: a time is shown as it stands, "\x7f" means the
    // satellite is down, and an empty text means it is up.
    for (const Case& c : {Case{"00 01:02:03", "Next:   AO-10 00 01:02:03"}, Case{"\x7f", "Next:   AO-10 is down!   "},
                          Case{"", "Next:   AO-10 is up NOW! "}}) {
        drawStatusLines(station, c.countdown, testing::kCommandTestStart);
        EXPECT_EQ(row(2), padded(c.line)) << c.line;
    }
    EXPECT_EQ(row(1), padded("Tue Nov 14 22:13:20 UTC+0"));
    EXPECT_EQ(screen.cellAt(1, 1).attr & 0x0F, station.config.currentTimeColor);
    EXPECT_EQ(screen.cellAt(1, 2).attr & 0x0F, station.config.currentPassColor);
}

TEST_F(CommandPage, ClockLineShowsTheOffsetInForceNow)
{
    // Eastern time with daylight saving from March to November, so the same local hour shows UTC-5
    // in January and UTC-4 in July.
    testing::ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    drawStatusLines(station, "", testing::localInstant(2024, 1, 15, 8, 0, 0));
    EXPECT_EQ(row(1), padded("Mon Jan 15 08:00:00 UTC-5"));
    drawStatusLines(station, "", testing::localInstant(2024, 7, 15, 8, 0, 0));
    EXPECT_EQ(row(1), padded("Mon Jul 15 08:00:00 UTC-4"));

    // In a TZ string the sign is reversed: "XYZ-10" lies ten hours east of UTC and must show as
    // UTC+10.
    testing::ZoneGuard far("XYZ-10");
    drawStatusLines(station, "", testing::localInstant(2024, 7, 15, 8, 0, 0));
    EXPECT_EQ(row(1), padded("Mon Jul 15 08:00:00 UTC+10"));
    testing::ZoneGuard near("XYZ-9");
    drawStatusLines(station, "", testing::localInstant(2024, 7, 15, 8, 0, 0));
    EXPECT_EQ(row(1), padded("Mon Jul 15 08:00:00 UTC+9"));  // nothing of the longer text is left
}

TEST_F(CommandPage, FramedLogoForTheScreenSaver)
{
    // Column 10, row 5, with a frame. The frame is 25 columns wide, a corner, 23 line characters
    // and a corner, so reading columns 10 to 34 covers it exactly.
    drawLogo(host, station.config, 10, 5, true, "N0CALL");
    EXPECT_EQ(screen.rowText(5, 10, 34), "\xDA" + std::string(23, '\xC4') + "\xBF");
    // In code page 437, \xF4 and \xF5 are the upper and lower halves of one tall sign, so they
    // must stand in the same column on consecutive rows.
    EXPECT_EQ(screen.rowText(6, 10, 34), "\xB3\xF4" + std::string(22, ' ') + "\xB3");
    EXPECT_EQ(screen.rowText(7, 10, 34), "\xB3\xF5uorvel 1.970 de  QVRL \xB3");
    EXPECT_EQ(screen.rowText(8, 10, 34), "\xC0" + std::string(23, '\xC4') + "\xD9");
}

}  // namespace
}  // namespace quorvel::scheduler
