// Random and damaged bytes in every file the schedule reads: nothing
// crashes, and what is written afterwards is whole.
#include <gtest/gtest.h>

#include <random>

#include "platform/files.h"
#include "station/console_state.h"
#include "station/exit_info.h"
#include "station/pass_file.h"
#include "station/priority_file.h"
#include "station/run_record.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::localInstant;
using testing::makePass;
using testing::ScratchDir;
using testing::WatchedHost;

constexpr int kSamples = 400;

// Random bytes, or a damaged piece of a good file, 0 to 100 bytes long.
class Garbage {
public:
    explicit Garbage(std::string good) : good_(std::move(good)) {}
    // About half the samples are pure noise. The others are pieces of a good file with up to three
    // bytes overwritten, which get far deeper into a parser than noise does.
    std::string next()
    {
        std::size_t length = std::uniform_int_distribution<std::size_t>(0, 100)(random_);
        std::string bytes;
        if (random_() % 2) {
            for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(random_()));
            return bytes;
        }
        // Half of the pieces start at the beginning, so that a first line is often whole. The
        // others start no later than the middle, which keeps the offset within the text, as substr
        // requires.
        std::size_t from = random_() % 2 ? 0 : std::uniform_int_distribution<std::size_t>(0, good_.size() / 2)(random_);
        bytes = good_.substr(from, length);
        for (int flips = static_cast<int>(random_() % 4); flips > 0 && !bytes.empty(); --flips)
            bytes[random_() % bytes.size()] = static_cast<char>(random_());
        return bytes;
    }

private:
    std::string good_;
    // The fixed seed gives the same samples on each run with the same library, so the sample
    // number in a failure message is enough to find the bytes again.
    std::mt19937 random_{20240305};
};

// The members are initialised in the order written, so fake must stay above host, which is made
// from it. Its clock and now are the same instant, on the date used in the good pass file below.
struct GarbageTest : ::testing::Test {
    ScratchDir dir;
    WatchedHost fake{localInstant(2025, 3, 3, 0, 0, 0)};
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    std::string fatal;
    std::int32_t now = localInstant(2025, 3, 3, 0, 0, 0);
};

TEST_F(GarbageTest, PassFileLoadsAndSavesWhole)
{
    // The zone is fixed at six hours behind UTC, the offset that the good file's header line
    // states.
    testing::ZoneGuard zone("CST6");
    Garbage garbage(
        "  5   AO-16 03MAR25 130000 235500 131000 04MAR25 60               \r\n"
        "Quorvel Version 1.970 pass file, time is UTC-6\r\n"
        "120  CAR~20 03MAR25 140000 140500 141000 03MAR25 20               140800 03MAR25\r\n");
    int withPasses = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        std::string bytes = garbage.next();
        dir.write("pass.txt", bytes);
        PassList first;
        loadPassFile(host, style, first, now, kMaxPasses, 0);
        // What the first load makes of the bytes is the reference: saved and loaded again, it must
        // give the same passes. The saved file must also have a header, even if the damaged one
        // had none.
        ASSERT_FALSE(savePassFile(host, style, first, now, 0));
        PassList second;
        loadPassFile(host, style, second, now, kMaxPasses, 0);
        EXPECT_TRUE(second.hasHeader);
        ASSERT_EQ(second.passes, first.passes) << "sample " << sample << " [" << bytes << "]";
        withPasses += first.count() > 0;
    }
    // Without this floor of more than 20 samples the test could pass with every list empty.
    EXPECT_GT(withPasses, kSamples / 20);  // the damaged good files still hold passes
}

TEST_F(GarbageTest, PriorityFileKeepsItsLimits)
{
    Garbage garbage(
        "; satellites\r\nAO-16 5 3 1 10 0000-2400 C:\\PB\\AO16\r\n\"FUJI OSCAR 20\" 4,2,0,5,0830-08:30\r\n");
    PassList list;
    list.passes = {makePass("AO-16", now, 600)};
    int entries = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        dir.write("quorvel.pri", garbage.next());
        PriorityTable table;
        int count = loadPriorityFile(host, style, table, list, sample % 2, 3, 0);
        ASSERT_EQ(count, table.count());
        ASSERT_LE(count, kMaxPrioritySatellites);
        for (const SatellitePriority& entry : table.entries) {
            EXPECT_FALSE(entry.satName.empty());
            EXPECT_LE(entry.satName.size(), kSatNameLength);
            EXPECT_LE(entry.directory.size(), kDirectoryLength);
        }
        // The results of these two calls are not checked. They only have to cope with whatever
        // entries the damaged file left in the table.
        findPrioritySatellite(table, "AO-16");
        withinRunTimes(table, list.passes[0], now);
        entries += count;
    }
    EXPECT_GT(entries, kSamples / 4);
}

TEST_F(GarbageTest, StateFilesReadAnyBytesAndWriteWholeRecords)
{
    PriorityTable table;
    table.entries.push_back(*parsePriorityLine("AO-16 5 3 1 10 0000-2359", 1, 3));
    PassList list;
    list.passes = {makePass("AO-16", now + 60, 900, 40, 5), makePass("UO-22", now + 600, 900, 40, 3)};
    const PassRecord& pass = list.passes[0];
    std::string good = encodeRunRecord(RunRecord{"AO-16", pass.maxTime, now, 1}) +
                       encodeExitInfo(ExitInfoRecord{0, now, "AO-16", 0}) + std::string("\x02\x00\x01\x00", 4);
    // The text is doubled because pieces start no later than its middle. That way a piece can
    // begin at any byte of the good records, the last ones included.
    Garbage garbage(good + good);
    RunCheckContext context{host, style, list, table};
    int repeats = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        dir.write("quorvel.dat", garbage.next());
        dir.write("exitinfo.dat", garbage.next());
        dir.write("quorvel3.dat", garbage.next());
        buildLastRunText();
        ConsoleState state;
        loadConsoleState(state);
        EXPECT_TRUE(state.commandPage >= 0 && state.commandPage < kCommandPages);

        // The first pass in the list, AO-16, is checked at ten minutes after now, with the three
        // state files freshly damaged for each sample.
        OrFatal<int> checked = checkPassRun(context, RunCheck{0, now + 600, sample % 2, 30, true});
        ASSERT_FALSE(checked.isFatal()) << "sample " << sample;
        int result = checked.value();
        ASSERT_GE(result, 0) << "sample " << sample;
        RunRecord stored;
        // A result above 0 is the run count, and the record on disk must then be whole and name
        // this pass, whatever bytes stood there before. A result of 0 promises no record, so none
        // is read.
        if (result > 0) {
            ASSERT_TRUE(readRunRecord(stored));
            EXPECT_EQ(stored.runName, "AO-16");
            EXPECT_EQ(stored.runMaxTime, pass.maxTime);
            EXPECT_EQ(stored.runCount, result);
        }
        // A count above 1 means that the damaged file still held a readable record of this same
        // pass, which the check then counted on from.
        repeats += result > 1;
    }
    EXPECT_GT(repeats, 0);  // some samples held the pass's own record
}

}  // namespace
}  // namespace quorvel::scheduler
