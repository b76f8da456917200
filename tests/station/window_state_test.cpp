// quorvel2.dat: the saved event times survive a restart with the same files
// and are cleared when the element file or keporder.txt changed.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "station/kep_loader.h"
#include "station/window_state.h"
#include "support/element_text.h"
#include "support/scratch_dir.h"

namespace quorvel::orbit {
namespace {

using testing::ScratchDir;
using testing::twoLineSet;

// Each test saves the state, alters files or the table, and loads again as a new run would. The
// element file has to exist before SetUp loads the table from it.
class WindowState : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("orbs120n.ele", twoLineSet("AO-7") + twoLineSet("RS 10", 18129));
        ASSERT_EQ(loadKepSets(table, KepSettings{}, false), KepLoadResult::Loaded);
        // A different time in every slot, so a shifted or swapped entry would show.
        for (int i = 0; i < kKepCapacity; ++i) saved[static_cast<std::size_t>(i)] = 1733140800 + i;
    }

    // Saves, then loads into fresh variables as the next run would.
    int restart(EventTimes& times, std::int16_t& firstRow, std::int16_t& sortFlag)
    {
        // Neither a saved time nor the zero of a cleared one, so the load has to set every slot
        // itself.
        times.fill(-1);
        return loadWindowState(table, times, firstRow, sortFlag);
    }

    ScratchDir dir;
    KepTable table;
    EventTimes saved{};
};

// 100 times of four bytes fill 0 to 399, followed by two 16-bit numbers, two file records of 43
// bytes at 404 and 447, and a 61-byte file name at 490: 490 + 61 = 551. Each file record ends in
// the name, in capitals, 30 bytes in.
TEST_F(WindowState, LayoutIs551LittleEndianBytes)
{
    dir.write("keporder.txt", "ao-7\n");
    saveWindowState(table, saved, 3, 1);
    std::string bytes = dir.read("quorvel2.dat");
    // The reads below go straight into the buffer by offset, so a wrong size must stop the test
    // here.
    ASSERT_EQ(bytes.size(), kWindowStateSize);
    auto at = [&](std::size_t offset) { return reinterpret_cast<const std::uint8_t*>(bytes.data() + offset); };
    EXPECT_EQ(platform::getI32(at(0)), 1733140800);
    EXPECT_EQ(platform::getI32(at(396)), 1733140899);
    EXPECT_EQ(platform::getI16(at(400)), 3);
    EXPECT_EQ(platform::getI16(at(402)), 1);
    EXPECT_EQ(bytes.substr(404 + 30, 13), std::string("ORBS120N.ELE\0", 13));
    EXPECT_EQ(bytes.substr(447 + 30, 13), std::string("KEPORDER.TXT\0", 13));
    EXPECT_EQ(bytes.substr(490, 61), "orbs120n.ele" + std::string(49, '\0'));
}

TEST_F(WindowState, RestartWithUnchangedFilesKeepsTheTimes)
{
    dir.write("keporder.txt", "ao-7\n");
    saveWindowState(table, saved, 3, 1);
    EventTimes times;
    std::int16_t firstRow = 0, sortFlag = 0;
    EXPECT_EQ(restart(times, firstRow, sortFlag), 1);
    EXPECT_EQ(times, saved);
    EXPECT_EQ(firstRow, 3);
    EXPECT_EQ(sortFlag, 1);
    EXPECT_EQ(windowStateStale(table), 0);
}

// The load still returns 1 when a file has changed: the state was read, only its times are
// dropped. In these cases windowStateStale is 1 just where the table names another element file,
// not where a file was rewritten under the same name.
TEST_F(WindowState, ChangedFilesClearTheTimes)
{
    struct Case {
        const char* label;
        void (*change)(ScratchDir&, KepTable&);
        int stale;
    } cases[] = {
        {"keporder.txt changed", [](ScratchDir& d, KepTable&) { d.write("keporder.txt", "rs 10\nao-7\n"); }, 0},
        {"element file replaced",
         [](ScratchDir& d, KepTable&) {
             // The extra line break changes the length too, so the files differ even if both are
             // written at the same moment.
             d.write("orbs120n.ele", twoLineSet("AO-7") + twoLineSet("AO-10", 14129) + "\n");
         },
         0},
        {"another element file", [](ScratchDir&, KepTable& t) { t.currentKepFile = "orbs121n.ele"; }, 1},
    };
    for (const Case& c : cases) {
        // Puts back what the previous case changed. The save has to come after this and before the
        // change, or there would be no difference to find.
        dir.write("keporder.txt", "ao-7\n");
        dir.write("orbs120n.ele", twoLineSet("AO-7") + twoLineSet("RS 10", 18129));
        table.currentKepFile = "orbs120n.ele";
        saveWindowState(table, saved, 2, 1);
        c.change(dir, table);
        EventTimes times;
        std::int16_t firstRow = 0, sortFlag = 0;
        EXPECT_EQ(restart(times, firstRow, sortFlag), 1) << c.label;
        EXPECT_EQ(times, EventTimes{}) << c.label;
        EXPECT_EQ(firstRow, 2) << c.label;  // the first row and sort flag stay in force
        EXPECT_EQ(windowStateStale(table), c.stale) << c.label;
    }
}

// The load writes the missing file from the table's names, in small letters and with quotes around
// a name that holds a blank. The state was saved without that file, so the times are cleared.
TEST_F(WindowState, MissingKepOrderIsCreatedAndMakesTheStateStale)
{
    saveWindowState(table, saved, 0, 0);
    EventTimes times;
    std::int16_t firstRow = 0, sortFlag = 0;
    EXPECT_EQ(restart(times, firstRow, sortFlag), 1);
    EXPECT_EQ(times, EventTimes{});
    EXPECT_EQ(dir.read("keporder.txt"), "ao-7\r\n\"rs 10\"\r\n");
}

TEST_F(WindowState, MissingOrShortFileCostsOnlyARecalculation)
{
    EventTimes times;
    // Values that no saved state here contains together, to show that a failed load leaves both
    // alone.
    std::int16_t firstRow = 7, sortFlag = 1;
    EXPECT_EQ(restart(times, firstRow, sortFlag), 0);
    EXPECT_EQ(times, EventTimes{});
    EXPECT_EQ(windowStateStale(table), 1);
    EXPECT_FALSE(dir.exists("keporder.txt"));

    saveWindowState(table, saved, 3, 0);
    // One byte short of 551 is enough to refuse the whole file; even the first row, which lies
    // within the bytes that are left, is not taken over.
    dir.write("quorvel2.dat", dir.read("quorvel2.dat").substr(0, 550));
    EXPECT_EQ(restart(times, firstRow, sortFlag), 0);
    EXPECT_EQ(times, EventTimes{});
    EXPECT_EQ(firstRow, 7);
    EXPECT_EQ(windowStateStale(table), 1);
}

}  // namespace
}  // namespace quorvel::orbit
