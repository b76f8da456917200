// The built qvkeps against an HTTP server of the test's own on 127.0.0.1:
// a good file is installed under the dated name and the older element files
// move aside; every download that fails or does not check leaves them as
// they were, takes its temporary files with it and says why in one line.
// --age reads the file Quorvel would pick, on the program clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "program_runs.h"
#include "support/element_text.h"
#include "support/http_server.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;
using testing::CannedResponse;
using testing::twoLineSet;

// 2024-12-03 00:00:00 UTC: the day after the test sets' epoch (2024 day 337.467).
const std::string kClock = "QUORVEL_START=2024-12-03T00:00:00Z";

std::string stationSets() { return twoLineSet("AO-7", 7530) + twoLineSet("FO-29", 24278) + twoLineSet("ISS", 25544); }

// The names of the most used public source: the designator in parentheses.
std::string designatedSets()
{
    return twoLineSet("OSCAR 7 (AO-7)", 7530) + twoLineSet("SAUDISAT 1C (SO-50)", 27607) +
           twoLineSet("ISS (ZARYA)", 25544);
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string manySets(int count, int stationAt)
{
    std::string text;
    for (int i = 1; i <= count; ++i) text += twoLineSet(i == stationAt ? "ISS (ZARYA)" : "SAT-" + std::to_string(i), i);
    return text;
}

class Qvkeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVEL_SKIP_IF_MISSING(std::system("command -v curl >/dev/null 2>&1") != 0, "curl is not installed");
        std::string sets = stationSets();
        server = std::make_unique<testing::HttpServer>(std::map<std::string, CannedResponse>{
            {"good.txt", {.body = sets}},
            {"many.txt", {.body = manySets(150, 130)}},
            {"short.txt", {.body = sets.substr(0, 150), .contentLength = sets.size()}},
            {"cut.txt", {.body = sets.substr(0, sets.size() - 30)}},
            {"page.html", {.contentType = "text/html", .body = "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n"}},
            {"others.txt", {.body = twoLineSet("RS-44", 44909) + twoLineSet("XW-2A", 40903)}},
            {"designated.txt", {.body = designatedSets()}},
        });
        ASSERT_TRUE(server->listening());
        scratch.write("station/quorvel.pri", "ISS 5 3 0 0 0000-2359\r\nAO-7 5 3 0 0 0000-2359\r\n");
        scratch.write("station/orbs100n.ele", twoLineSet("ISS", 25544));
        scratch.write("station/orbs050n.ele", twoLineSet("AO-7", 7530));
    }

    EndedRun qvkeps(const std::string& path, std::vector<std::string> args = {}, const std::string& clock = kClock)
    {
        scratch.write("station/qvkeps.cfg", "; the test's own server\r\nurl=" + server->url(path) + "\r\n");
        args.insert(args.begin(), {"-C", (scratch.path() / "station").string()});
        return runExpectingEnd(program("qvkeps"), args, {clock}, 30000);
    }

    std::vector<std::string> files(const std::string& folder = "station") const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch.path() / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::ScratchDir scratch;
    std::unique_ptr<testing::HttpServer> server;
};

TEST_F(Qvkeps, InstallsAGoodFileUnderTheDatedNameAndMovesTheOlderOnesAside)
{
    EndedRun run = qvkeps("good.txt");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output,
              "qvkeps: installed orbs203n.ele: 3 sets, the newest of the station's satellites 0 days old;"
              " moved to old-elements: orbs050n.ele orbs100n.ele\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"old-elements", "orbs203n.ele", "quorvel.pri", "qvkeps.cfg"}));
    EXPECT_EQ(scratch.read("station/orbs203n.ele"), stationSets());
    EXPECT_EQ(scratch.read("station/old-elements/orbs100n.ele"), twoLineSet("ISS", 25544));

    // The same day again: today's file is replaced, its predecessor kept beside the others.
    run = qvkeps("many.txt");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output,
              "qvkeps: installed orbs203n.ele: 1 set (the station's own of 150 downloaded), the newest of the"
              " station's satellites 0 days old; no set for ao-7; moved to old-elements: orbs203n.ele\n");
    EXPECT_EQ(scratch.read("station/orbs203n.ele"), withCrLf(twoLineSet("ISS (ZARYA)", 130)));
    EXPECT_EQ(scratch.read("station/old-elements/orbs203n.ele"), stationSets());

    EndedRun age = qvkeps("good.txt", {"--age"}, "QUORVEL_START=2024-12-22T12:00:00Z");
    EXPECT_EQ(age.exitCode, 0) << age.errors;
    EXPECT_EQ(age.output, "20\n");
}

TEST_F(Qvkeps, ADownloadThatFailsOrDoesNotCheckLeavesTheElementFilesAsTheyWere)
{
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"missing.txt", "qvkeps: download failed: curl: (22) The requested URL returned error: 404\n"},
        {"short.txt", "qvkeps: download failed: curl: (18) "},
        {"cut.txt", "qvkeps: not installed: truncated: line 9 is cut short\n"},
        {"page.html", "qvkeps: not installed: not an element file: line 1 is a web page's HTML\n"},
        {"others.txt", "qvkeps: not installed: no satellite of quorvel.pri in it\n"},
    };
    for (const Case& c : cases) {
        EndedRun run = qvkeps(c.path);
        ASSERT_TRUE(run.ended) << c.path;
        EXPECT_EQ(run.exitCode, 1) << c.path;
        EXPECT_EQ(run.output, "") << c.path;
        EXPECT_EQ(run.errors.rfind(c.reason, 0), 0u) << c.path << ": " << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(files(), (std::vector<std::string>{"orbs050n.ele", "orbs100n.ele", "quorvel.pri", "qvkeps.cfg"}))
            << c.path;  // no temporary file left, nothing moved
        EXPECT_EQ(scratch.read("station/orbs100n.ele"), twoLineSet("ISS", 25544)) << c.path;
    }
}

// A station whose priority names are the designators: the sets are found by
// them and installed under the station's names, which the station's own
// reader (qvpredict's, Quorvel's) finds; the run says so. The station's
// names are as its priority file reader takes them (lower case here).
TEST_F(Qvkeps, SetsNamedAfterTheirDesignatorAreInstalledUnderTheStationsNames)
{
    scratch.write("station/quorvel.pri",
                  "SO-50 5 3 0 0 0000-2359\r\nAO-07 5 3 0 0 0000-2359\r\nAO-91 5 3 0 0 0000-2359\r\n");
    EndedRun run = qvkeps("designated.txt");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output,
              "qvkeps: installed orbs203n.ele: 3 sets, the newest of the station's satellites 0 days old;"
              " found by designator: SAUDISAT 1C (SO-50) as so-50, OSCAR 7 (AO-7) as ao-07; no set for ao-91;"
              " moved to old-elements: orbs050n.ele orbs100n.ele\n");
    EXPECT_EQ(scratch.read("station/orbs203n.ele"),
              withCrLf(twoLineSet("ao-07", 7530) + twoLineSet("so-50", 27607) + twoLineSet("ISS (ZARYA)", 25544)));
    for (const char* name : {"SO-50", "AO-07"}) {
        EndedRun state = runExpectingEnd(
            program("qvpredict"), {"state", (scratch.path() / "station/orbs???n.ele").string(), name, "1733184000"}, {},
            20000);
        EXPECT_EQ(state.exitCode, 0) << name << ": " << state.errors;
        EXPECT_EQ(state.output.rfind("1733184000 ", 0), 0u) << name;
    }

    // None of the station's satellites in the download: nothing installed, exit code 1.
    scratch.write("station/quorvel.pri", "AO-91 5 3 0 0 0000-2359\r\nRS-44 5 3 0 0 0000-2359\r\n");
    run = qvkeps("designated.txt");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "qvkeps: not installed: no satellite of quorvel.pri in it\n");
}

TEST_F(Qvkeps, AgeIsThatOfTheFileQuorvelPicksAndNoneWithoutOne)
{
    EndedRun age = qvkeps("good.txt", {"--age"}, "QUORVEL_START=2024-12-18T00:00:00Z");
    EXPECT_EQ(age.output, "15\n");  // orbs100n.ele's ISS, not the older orbs050n.ele
    fs::remove(scratch.path() / "station/orbs100n.ele");
    fs::remove(scratch.path() / "station/orbs050n.ele");
    age = qvkeps("good.txt", {"--age"});
    EXPECT_EQ(age.exitCode, 1);
    EXPECT_EQ(age.output, "");
    EXPECT_EQ(age.errors, "qvkeps: no element file matches orbs???n.ele\n");
}

}  // namespace
}  // namespace quorvel::e2e
