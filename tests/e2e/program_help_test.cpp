// Every program answers --help and --version alike; a wrong use keeps each
// program's own rule: the companions' usage texts and exit code 1, the host
// tools' one-line error, usage on standard error and exit code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_runs.h"

namespace quorvel::e2e {
namespace {

// Runs each built program with --help, --version and a table of wrong uses, and checks exit code,
// standard output and standard error apart from each other. The runs go through runExpectingEnd
// with a limit of ten seconds, so a program that starts its real work instead of answering is
// killed and fails the test rather than hanging it. The first test goes by this list of names; the
// other two have tables of their own, where a new program or variable has to be added by hand.
const char* const kPrograms[] = {"quorvel",   "dravelon", "nebult", "vantorel", "qvbat",
                                 "qvpredict", "qvdrv",    "qvkeps", "qvstatus"};

TEST(ProgramHelp, EveryProgramAnswersHelpAndVersionWithExitCodeZero)
{
    for (const char* name : kPrograms) {
        EndedRun help = runExpectingEnd(program(name), {"--help"}, {}, 10000);
        EXPECT_TRUE(help.ended) << name;
        EXPECT_EQ(help.exitCode, 0) << name;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins this way.
        EXPECT_EQ(help.output.rfind(std::string("Usage: ") + name, 0), 0u) << help.output;
        EXPECT_GT(help.output.size(), 200u) << name;  // what it does, not the usage alone
        EXPECT_EQ(help.errors, "") << name;
        EXPECT_NE(help.output.find("\nEnvironment:\n"), std::string::npos) << name;

        // A run killed at the limit has no exit code of its own and gives -1, so the check for 0
        // below also catches a program that does not end.
        EndedRun version = runExpectingEnd(program(name), {"--version"}, {}, 10000);
        EXPECT_EQ(version.exitCode, 0) << name;
        EXPECT_EQ(version.output, std::string(name) + " (Quorvel) " QUORVEL_VERSION "\n");
    }
}

// The variables a program reads from its environment are in its --help.
TEST(ProgramHelp, EachProgramListsTheEnvironmentItReads)
{
    struct Case {
        const char* name;
        std::vector<std::string> variables;
    } cases[] = {
        {"quorvel",
         {"QUORVEL_START", "QUORVEL_DRIVE_", "QUORVEL_DRIVERS", "QUORVEL_PRINTER", "QUORVEL_SOUND", "QUORVEL_COM",
          "TERM", "TZ", "COMSPEC", "PATH"}},
        {"dravelon", {"QUORVEL_START", "QUORVEL_DRIVE_", "COMSPEC", "PATH"}},
        {"nebult", {"QUORVEL_START", "QUORVEL_DRIVE_"}},
        {"vantorel", {"INSTANTTRACK", "QUORVEL_DRIVERS", "QUORVEL_DRIVE_"}},
        {"qvbat", {"QUORVEL_START", "QUORVEL_DRIVE_", "COMSPEC", "PATH"}},
        {"qvpredict", {"TZ", "QUORVEL_DRIVE_", "QUORVEL_START"}},
        {"qvdrv", {"QUORVEL_DRIVERS", "XDG_RUNTIME_DIR"}},
        {"qvkeps", {"QUORVEL_START", "QUORVEL_DRIVE_", "PATH"}},
        {"qvstatus", {"QUORVEL_START", "QUORVEL_STATION_LOG", "QUORVEL_DRIVERS", "TZ"}},
    };
    for (const Case& c : cases) {
        std::string help = runExpectingEnd(program(c.name), {"--help"}, {}, 10000).output;
        // Only the text from the heading on counts, so a variable named earlier in the help does
        // not pass. Without the heading, find gives npos, the largest value, and min cuts it to
        // the size: the rest is then empty and each variable is reported missing, where
        // substr(npos) would throw.
        std::string environment = help.substr(std::min(help.size(), help.find("\nEnvironment:\n")));
        for (const std::string& variable : c.variables)
            EXPECT_NE(environment.find(variable), std::string::npos) << c.name << " " << variable;
    }
}

TEST(ProgramHelp, WrongUsesKeepEachProgramsOwnRule)
{
    // Among the cases are near misses such as --helpme and --version2, which must not be taken for
    // the real options, and an unknown option after a valid one with its value (--vector 63h
    // --bogus), which must still be found.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* output;  // expected in standard output
        const char* errors;  // standard error starts so
    } cases[] = {
        {"nebult", {}, 1, "Usage: NEBULT callsign", ""},
        {"vantorel", {"on", "off"}, 1, "  Usage:  vantorel [on|off]\n", ""},
        {"vantorel", {"--helpme"}, 1, "\"--helpme\" is not valid.", ""},
        {"qvbat", {"--frob"}, 2, "", "qvbat: unknown option --frob\nUsage: qvbat "},
        {"qvpredict", {"orbit"}, 2, "", "qvpredict: unknown command orbit\nUsage: qvpredict "},
        {"qvpredict", {"state", "keps.txt", "AO-7", "soon"}, 2, "", "qvpredict: bad time soon"},
        {"qvpredict", {"schedule"}, 2, "", "qvpredict: wrong number of arguments for schedule\nUsage: qvpredict "},
        {"qvpredict", {"schedule", ".", "1733140800", "12", "x"}, 2, "", "qvpredict: wrong number of arguments"},
        {"qvpredict", {"schedule", ".", "tomorrow"}, 2, "", "qvpredict: bad time tomorrow"},
        {"qvpredict", {"--table", "schedule", ".", "1733140800", "0"}, 2, "", "qvpredict: bad hours 0"},
        {"qvpredict", {"schedule", ".", "1733140800", "12h"}, 2, "", "qvpredict: bad hours 12h"},
        {"qvpredict", {"schedule", "--week", "."}, 2, "", "qvpredict: unknown option --week\nUsage: qvpredict "},
        {"qvdrv", {"--vector"}, 2, "", "qvdrv: --vector needs a value (see qvdrv --help)\nUsage: qvdrv "},
        {"qvdrv", {"--slew", "0,5"}, 2, "", "qvdrv: bad value \"0,5\" for --slew\nUsage: qvdrv "},
        {"qvdrv", {"--version2"}, 2, "", "qvdrv: unknown option --version2 (see qvdrv --help)"},
        {"qvdrv", {"--bogus"}, 2, "", "qvdrv: unknown option --bogus (see qvdrv --help)\nUsage: qvdrv "},
        {"qvdrv", {"--vector", "63h", "--bogus", "1"}, 2, "", "qvdrv: unknown option --bogus"},
        {"qvkeps", {"--ages"}, 2, "", "qvkeps: unknown option --ages\nUsage: qvkeps "},
        {"qvkeps", {"station"}, 2, "", "qvkeps: unexpected argument station\nUsage: qvkeps "},
        {"qvstatus", {}, 2, "", "qvstatus: no station folder\nUsage: qvstatus "},
        {"qvstatus", {"station", "--listen", "8073"}, 2, "", "qvstatus: bad address \"8073\" for --listen"},
        {"qvstatus", {"station", "other"}, 2, "", "qvstatus: unexpected argument other\nUsage: qvstatus "},
    };
    for (const Case& c : cases) {
        EndedRun run = runExpectingEnd(program(c.name), c.args, {}, 10000);
        EXPECT_TRUE(run.ended) << c.name;
        EXPECT_EQ(run.exitCode, c.code) << c.name << " " << run.errors;
        // The expected output may stand anywhere, but the expected error must be the start of
        // standard error. An empty expectation matches whatever was written, so it does not demand
        // silence.
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.name << ": " << run.output;
        EXPECT_EQ(run.errors.rfind(c.errors, 0), 0u) << c.name << ": " << run.errors;
    }
}

}  // namespace
}  // namespace quorvel::e2e
