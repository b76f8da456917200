/*
 * Runs loadScheduleAtStart over small pass, priority and state files in a scratch folder, then
 * checks the schedule, the console style and the files left behind. The clock stands at noon on
 * the day of the passes, so their written times decide whether they are still to come. Generation
 * and abort times go through a hook object, which lets a test count the calls, see what was loaded
 * before them or make them fail. A test writes its files and sets its hooks before start(),
 * because that one call does all the reading.
 */
#include "scheduler/schedule_startup.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/files.h"
#include "station/run_record.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::localInstant;
using testing::ScratchDir;
using testing::WatchedHost;

constexpr const char* kHeader = "Quorvel Version 1.970 pass file, time is UTC+0\n";
// The priorities here, 5 and 2, differ from the 7 and 4 in kPriorities, so a test can tell which
// file a loaded priority came from.
constexpr const char* kTwoPasses =
    "  5   AO-16 03MAR25 130000 130500 131000 03MAR25 60               \n"
    "  2   UO-22 03MAR25 140000 140500 141000 03MAR25 20               \n";
constexpr const char* kPriorities = "AO-16 7 3 1 10 0000-2359\nUO-22 4 3 1 10 0000-2359\n";

// Generation as the start-up asks for it, answered by the test.
class FakeGeneration : public StartUpGeneration {
public:
    MaybeFatal generatePasses(PassList& list, const PriorityTable& table) override
    {
        // With no hook set, generation succeeds and leaves the list as it was loaded; an empty
        // result means no fatal error.
        return generate ? generate(list, table) : std::nullopt;
    }
    void assignAbortTimes(PassList& list, const PriorityTable& table) override
    {
        if (assign) assign(list, table);
    }
    std::function<MaybeFatal(PassList&, const PriorityTable&)> generate;
    std::function<void(PassList&, const PriorityTable&)> assign;
};

struct StartupTest : ::testing::Test {
    ScratchDir dir;
    WatchedHost fake{localInstant(2025, 3, 3, 12, 0, 0)};
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    Config config;
    FakeGeneration hooks;
    ScheduleAtStart schedule;
    MaybeFatal start() { return loadScheduleAtStart(host, style, config, 0, hooks, schedule); }
};

TEST_F(StartupTest, LoadsStateListAndPriorities)
{
    // The explicit length 6 keeps the zero byte that ends the name; without it the string would
    // stop at five characters and the numbers after it would shift.
    std::string record = std::string("AO-16\0", 6);
    platform::putI32(record, 0);
    platform::putI32(record, localInstant(2025, 3, 2, 13, 0, 0));
    platform::putI16(record, 2);
    dir.write("quorvel.dat", record);
    // Two 16-bit values, low byte first: 3 comes back as the command page and 1 as the muted
    // sound.
    dir.write("quorvel3.dat", std::string("\x03\x00\x01\x00", 4));
    dir.write("pass.txt", std::string(kHeader) + kTwoPasses);
    dir.write("quorvel.pri", kPriorities);
    int generated = 0;
    hooks.generate = [&](PassList& list, const PriorityTable& table) {
        EXPECT_EQ(table.count(), 2);  // read before generating
        EXPECT_EQ(list.count(), 2);
        ++generated;
        return MaybeFatal();
    };

    EXPECT_FALSE(start());
    EXPECT_EQ(generated, 1);  // 2 passes are fewer than sortGenThreshold
    EXPECT_EQ(schedule.lastRunText, "Last:   AO-16  2 13:00:00");
    EXPECT_EQ(schedule.consoleState.commandPage, 3);
    EXPECT_TRUE(style.soundMuted);
    ASSERT_EQ(schedule.list.count(), 2);
    EXPECT_EQ(schedule.list.passes[0].priority, 5);  // a file with header keeps its priorities
    EXPECT_EQ(schedule.priorities.count(), 2);
    EXPECT_TRUE(fake.watcher.shown.empty());
    EXPECT_FALSE(dir.exists("pass.bak"));  // nothing saved
}

TEST_F(StartupTest, FileWithoutHeaderIsRewrittenWithOne)
{
    dir.write("pass.txt", kTwoPasses);
    dir.write("quorvel.pri", kPriorities);
    // Two passes are not fewer than 2, so the list counts as long enough and the rewrite is tested
    // without generation.
    config.sortGenThreshold = 2;
    int abortsAssigned = 0;
    hooks.assign = [&](PassList& list, const PriorityTable&) {
        EXPECT_EQ(list.passes[0].priority, 7);
        ++abortsAssigned;
    };

    EXPECT_FALSE(start());
    EXPECT_EQ(abortsAssigned, 1);
    EXPECT_TRUE(schedule.list.hasHeader);
    ASSERT_EQ(schedule.list.count(), 2);
    EXPECT_EQ(schedule.list.passes[0].priority, 7);
    EXPECT_EQ(schedule.list.passes[1].priority, 4);
    EXPECT_EQ(schedule.list.passes[0].aos, localInstant(2025, 3, 3, 13, 0, 0));  // UTC here
    EXPECT_EQ(dir.read("pass.txt").rfind("Quorvel Version 1.970", 0), 0u);
    // The backup holds the old text byte for byte, still without a header.
    EXPECT_EQ(dir.read("pass.bak"), kTwoPasses);
}

TEST_F(StartupTest, MissingPriorityFileWarns)
{
    dir.write("pass.txt", std::string(kHeader) + kTwoPasses);
    EXPECT_FALSE(start());
    EXPECT_TRUE(fake.watcher.anyShown("Quorvel priority file not found, all priorities will be equal"));
    // The header makes the file's own priority 2 stand, even though there is no table to take one
    // from.
    EXPECT_EQ(schedule.list.passes[1].priority, 2);
}

TEST_F(StartupTest, NoPassesEndTheProgram)
{
    // This pass ended at 10:10, before the noon clock, and the unset generation hook adds none, so
    // the list ends up empty.
    dir.write("pass.txt",
              std::string(kHeader) + "  5   AO-16 03MAR25 100000 100500 101000 03MAR25 60               \n");
    MaybeFatal fatal = start();
    ASSERT_TRUE(fatal);
    EXPECT_TRUE(fake.watcher.anyShown("Error, PASS.TXT file is empty, kep file may be missing,"));
    EXPECT_EQ(fatal->message,
              "\r\nSort file failure:\r\n  Check kepFileName for accuracy,\r\n"
              "  KepSearchHours may be too small to find a satellite pass,\r\n"
              "  Priority file may missing or empty.");
}

TEST_F(StartupTest, AFailedGenerationEndsTheProgramWithItsMessage)
{
    dir.write("pass.txt", std::string(kHeader) + kTwoPasses);
    // The default threshold is above two passes, as in the first test, so this hook is reached.
    hooks.generate = [](PassList&, const PriorityTable&) {
        return MaybeFatal(Fatal{"pass.tmp file could not be opened"});
    };
    MaybeFatal fatal = start();
    ASSERT_TRUE(fatal);
    EXPECT_EQ(fatal->message, "pass.tmp file could not be opened");
    EXPECT_FALSE(fake.watcher.anyShown("Error, PASS.TXT file is empty"));  // its own box only
}

}  // namespace
}  // namespace quorvel::scheduler
