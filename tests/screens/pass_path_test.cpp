// The path listing: the rotor-stop crossing, the screen and printer text,
// paging, and the failures that end or shorten it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/local_zone.h"
#include "orbit/day_number.h"
#include "screens/pass_path.h"
#include "station/kep_loader.h"
#include "support/element_text.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::orbit {
namespace {

using testing::ScratchDir;
using testing::twoLineSet;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00 UTC

bool crosses(const std::vector<double>& azimuths, int stop)
{
    StopWatch watch(stop);
    for (double azimuth : azimuths) watch.sample(azimuth);
    return watch.crossed();
}

TEST(StopWatch, CrossingsOfTheRotorStop)
{
    struct Case {
        std::vector<double> path;
        int stop;
        bool crossed;
    } cases[] = {
        {{350, 355, 0, 5, 10}, 0, true},  // through north, clockwise
        {{350, 355, 0, 5, 10}, 180, false},
        {{10, 5, 0.5, 355, 350}, 0, true},  // through north, the other way
        {{170, 175, 185, 190}, 180, true},
        {{170, 175, 185, 190}, 0, false},
        {{90, 135, 180.0}, 180, true},  // reaching the stop counts
        {{30, 60, 90}, 0, false},
        {{300, 340, 20, 60, 100, 140, 200, 260, 320}, 250, true},  // a turn and more
        {{359.9, 0.2}, 0, true},
        {{45}, 45, false},  // a single sample crosses nothing
    };
    for (const Case& c : cases) EXPECT_EQ(crosses(c.path, c.stop), c.crossed) << c.path.front() << " stop " << c.stop;
}

// A keyboard that keeps the screen as it was at every key read.
class SnapshotKeyboard : public testing::ScriptedKeyboard {
public:
    SnapshotKeyboard(testing::FakeClock& clock, platform::Screen& screen) : ScriptedKeyboard(clock), screen_(screen) {}
    int readKey() override
    {
        shots.push_back(screen_.image());
        return ScriptedKeyboard::readKey();
    }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        shots.push_back(screen_.image());
        return ScriptedKeyboard::waitForKeyOrTimeout(timeoutMs);
    }
    std::vector<platform::ScreenImage> shots;

private:
    platform::Screen& screen_;
};

class PassPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("orbs120n.ele", twoLineSet("SAT-10") + twoLineSet("AO-7", 7530));
        ASSERT_EQ(loadKepSets(table, KepSettings{}, false), KepLoadResult::Loaded);
    }

    PathResult list(const PathPass& path, int step, bool print, int stop, platform::Printer& printer)
    {
        platform::Host host{fake.screen, keyboard, fake.clock, fake.speaker, fake.commands};
        return listPassPath(host, style, table, Site{}, path, step, print, stop, printer);
    }

    // Row text of a snapshot.
    std::string shotRow(const platform::ScreenImage& shot, int row)
    {
        platform::Screen screen;
        screen.restoreImage(shot);
        return screen.rowText(row);
    }

    ScratchDir dir;
    testing::FakeHost fake{kStart};
    SnapshotKeyboard keyboard{fake.clock, fake.screen};
    console::ConsoleStyle style;
    KepTable table;
    PathPass pass{"ao-7", "ao-7", kStart, kStart + 190};  // 20 samples at 10 s
};

TEST_F(PassPath, InteractiveListingPagesAndPrints)
{
    platform::PrinterStream printer(">prn.txt");
    keyboard.typeKey('a');
    keyboard.typeKey('b');
    EXPECT_EQ(list(pass, 10, true, kNoRotorStop, printer), PathResult::Clear);
    ASSERT_EQ(keyboard.shots.size(), 2u);
    EXPECT_EQ(keyboard.pending(), 0u);

    const platform::ScreenImage& page = keyboard.shots[0];
    EXPECT_EQ(shotRow(page, 2).substr(3, 45), "Computing ao-7 path with step size 10 seconds");
    EXPECT_EQ(shotRow(page, 5).substr(1, 39), "Date    Time        Azimuth   Elevation");
    std::string first = shotRow(page, 6).substr(1, 36);
    EXPECT_EQ(first.substr(0, 20), "02DEC24 12:00:00    ");
    EXPECT_EQ(shotRow(page, 23).substr(1, 16), "02DEC24 12:02:50");  // the 18th line
    EXPECT_EQ(shotRow(page, 24).substr(1, 32), "Pause... Hit any key to continue");
    EXPECT_EQ(shotRow(keyboard.shots[1], 24).substr(1, 31), "Done... Hit any key to continue");

    std::string printed = dir.read("prn.txt");
    std::string heading =
        "\r\nComputing ao-7 path with step size 10 seconds\r\nDate    Time        Azimuth   Elevation\r\n";
    ASSERT_EQ(printed.substr(0, heading.size()), heading);
    std::string lines = printed.substr(heading.size());
    EXPECT_EQ(lines.substr(0, 38), first + "\r\n");
    EXPECT_EQ(lines.size(), 20u * 38);                        // "DDMONYY HH:MM:SS    % 6.1lf    % 6.1lf\r\n"
    EXPECT_EQ(fake.screen.rowText(6), std::string(80, ' '));  // the screen is cleared at the end
}

TEST_F(PassPath, RotorStopListingNeedsNoKeys)
{
    platform::PrinterStream printer(">never.txt");
    // The stop at the azimuth of a middle sample is crossed; the opposite
    // azimuth of a 60-second path is not.
    SatState middle = SatelliteOrbit(table.sets[1], Site{}).stateAt(console::dayNumberAt(kStart + 90));
    int through = static_cast<int>(middle.azimuth);
    EXPECT_EQ(list(pass, 10, false, through, printer), PathResult::CrossesStop);
    PathPass shortPass{"ao-7", "ao-7", kStart + 60, kStart + 120};
    EXPECT_EQ(list(shortPass, 10, false, (through + 180) % 360, printer), PathResult::Clear);
    EXPECT_TRUE(keyboard.shots.empty());
    EXPECT_FALSE(dir.exists("never.txt"));
}

TEST_F(PassPath, SatelliteNotInTheElementTable)
{
    platform::PrinterStream printer(">prn.txt");
    PathPass missing{"rs-44", "rs-44", kStart, kStart + 100};
    EXPECT_EQ(list(missing, 10, true, kNoRotorStop, printer), PathResult::NoKepSet);
    EXPECT_FALSE(dir.exists("prn.txt"));
    ASSERT_EQ(fake.speaker.tones.size(), 1u);  // the error box's beep
}

TEST_F(PassPath, PrinterThatCannotStartGivesABoxAndTheListingGoesOn)
{
    platform::PrinterStream printer("quorvel-no-such-printer");
    keyboard.keyAfter(5000, 'a');  // after the box's 2 s wait
    keyboard.keyAfter(6000, 'b');
    EXPECT_EQ(list(pass, 10, true, kNoRotorStop, printer), PathResult::Clear);
    ASSERT_EQ(keyboard.shots.size(), 3u);  // the box, the pause and the end of the listing
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
        shown =
            shown || shotRow(keyboard.shots[0], row).find("Cannot print: quorvel-no-such-printer") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(shotRow(keyboard.shots[1], 6).substr(1, 16), "02DEC24 12:00:00");
    EXPECT_EQ(shotRow(keyboard.shots[1], 24).substr(1, 32), "Pause... Hit any key to continue");
}

}  // namespace
}  // namespace quorvel::orbit
