// Quorvel started where it cannot show its screen (no terminal, TERM unset,
// a terminal that cannot place text) ends at once with one line on standard
// error saying what it needs, and the fatal exit code; in the station folder
// it leaves only the pause in track.bat, as every fatal end does, so that a
// station loop stops there instead of running the last pass again. Where
// there is no terminal at all it must end well within a second, not wait
// for a key at its first box.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_runs.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;

// The station folder after a fatal end: the pause of command x, nothing else.
void expectOnlyThePause(const testing::ScratchDir& station)
{
    EXPECT_EQ(station.read("track.bat"), "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n");
    fs::remove(station.path() / "track.bat");
    EXPECT_TRUE(fs::is_empty(station.path()));
}

const std::string kNeeded = "Quorvel needs a terminal of at least 80 x 25 cells on standard input and output: ";

TEST(NoTerminal, WithoutATerminalQuorvelEndsAtOnceSayingWhy)
{
    testing::ScratchDir station;
    for (const char* term : {"TERM", "TERM=dumb", "TERM=xterm"}) {
        EndedRun run = runExpectingEnd(program("quorvel"), {}, {term, "QUORVEL_START=@1733140800"}, 1000);
        ASSERT_TRUE(run.ended) << term << ": still running after a second";
        EXPECT_EQ(run.exitCode, 1) << term;
        EXPECT_EQ(run.errors, kNeeded + "standard input and output are not a terminal\n") << term;
        EXPECT_EQ(run.output, "") << term;
    }
    expectOnlyThePause(station);
}

TEST(NoTerminal, OnATerminalItCannotDriveQuorvelEndsSayingWhy)
{
    struct Case {
        const char* term;  // a NAME alone: unset
        const char* missing;
    };
    testing::ScratchDir station;
    for (const Case& c : {Case{"TERM", "TERM is not set"}, Case{"TERM=", "TERM is not set"},
                          Case{"TERM=dumb", "TERM=dumb cannot place text on the screen"},
                          Case{"TERM=no-such-terminal", "TERM=no-such-terminal is not in the terminal database"}}) {
        TerminalRun run(program("quorvel"), {}, {c.term});
        const std::string line = kNeeded + c.missing;
        EXPECT_TRUE(run.waitFor(line)) << c.term << "\n" << run.output;
        EXPECT_EQ(run.finish(), 1) << c.term;
        EXPECT_EQ(run.output, line + "\r\n") << c.term << ": the terminal was taken";
    }
    expectOnlyThePause(station);
}

}  // namespace
}  // namespace quorvel::e2e
