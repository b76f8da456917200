// The status document from a station folder: the passes still to come with
// the due one and the run checks' verdicts, the element sets' age, the
// station's files missing or garbled, reading again only what changed, the
// drivers' answers, and the page drawn from the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "station/pass_file.h"
#include "station/run_record.h"
#include "status/status_document.h"
#include "status/status_page.h"
#include "support/fake_drivers.h"
#include "support/fakes.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"
#include "tracking/rotor_control.h"

namespace quorvel::status {
namespace {

using nlohmann::json;
using testing::makePass;

// Read in binary so that line ends arrive unchanged. If the data file cannot be opened the text is
// simply empty, and the expectations about element sets fail later instead.
std::string bulletin()
{
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/tle-amsat-bulletin-2026.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr std::int32_t kNow = 1791460800;  // 2026-10-08 12:00:00 UTC, two days after the sets' epochs

// beforeAOS makes a pass due 30 seconds ahead of its AOS. kepFileName is a pattern, which
// orbs280n.ele matches.
const char* kConfig = "siteLatitude=52.37\r\nsiteLongitude=4.89\r\nbeforeAOS=30\r\nkepFileName=orbs???n.ele\r\n";
// SO-50 runs only from 06:00 to 07:00; AO-07 gets one run per pass.
const char* kPriorities = "ISS     9 3 0 10 0000-2359\r\nSO-50   7 2 0 5  0600-0700\r\nAO-07   4 1 0 5  0000-2359\r\n";

// A complete station folder with five passes around kNow, each there for a different verdict. The
// reader lives as long as the test, so successive documents build on what it has already read.
class StatusDocument : public ::testing::Test {
protected:
    StatusDocument()
    {
        dir.write("quorvel.cfg", kConfig);
        dir.write("quorvel.pri", kPriorities);
        dir.write("orbs280n.ele", bulletin());
        writePasses({makePass("iss", kNow - 900, 600, 40, 9),                  // over before now
                     makePass("iss", kNow + 20, 600, 50, 9),                   // due: AOS within beforeAOS
                     makePass("so-50", kNow + 1200, 700, 30, 7),               // outside its run window
                     makePass("ao-07", kNow + 2400, 800, 25, 4, kNow + 2900),  // cut short
                     makePass("ao-07", kNow + 4000, 800, 25, 0)});             // killed
    }
    // Saved as of an hour before kNow, earlier than the AOS of every pass used here. The function
    // returns void because ASSERT_FALSE leaves by a plain return, which also means that a failure
    // ends this helper but not the calling test.
    void writePasses(std::vector<scheduler::PassRecord> passes)
    {
        scheduler::PassList list;
        list.passes = std::move(passes);
        testing::FakeHost fake(kNow - 3600);
        platform::Host host = fake.host();
        ASSERT_FALSE(scheduler::savePassFile(host, console::ConsoleStyle{}, list, kNow - 3600, 0));
    }
    json document(std::int32_t now, std::optional<DriverReading> drivers = std::nullopt)
    {
        // The refresh must come first: the document is made from the reader's snapshot, to which
        // inputs only holds a pointer.
        reader.refresh(now);
        StatusInputs inputs;
        inputs.now = now;
        inputs.folder = "/srv/station";
        inputs.station = &reader.snapshot();
        inputs.drivers = std::move(drivers);
        return statusDocument(inputs);
    }
    // Joins state and note with a blank, so a missing file whose note is also "missing" reads
    // "missing missing". A file the document does not list gives "absent".
    std::string fileState(const json& d, const std::string& name)
    {
        for (const json& f : d["files"])
            if (f["name"] == name) return f["state"].get<std::string>() + " " + f["note"].get<std::string>();
        return "absent";
    }
    testing::ScratchDir dir;
    StationReader reader;
};

TEST_F(StatusDocument, PassesAheadWithTheDuePassAndTheRunChecksVerdicts)
{
    json d = document(kNow);
    const json& passes = d["passes"];
    ASSERT_EQ(passes.size(), 4u);  // the pass that is over is left out
    // due and next are positions in the passes array, not times or names.
    EXPECT_EQ(d["due"], 0);
    EXPECT_EQ(d["next"], 0);
    EXPECT_EQ(passes[0]["satellite"], "iss");
    EXPECT_EQ(passes[0]["name"], "iss");  // the priority file's name, cased by displaySatelliteCaps
    EXPECT_EQ(passes[0]["aos"]["at"], kNow + 20);
    EXPECT_EQ(passes[0]["aos"]["utc"], "2026-10-08T12:00:20Z");
    EXPECT_EQ(passes[0]["los"]["at"], kNow + 620);
    EXPECT_EQ(passes[0]["maxElevation"], 50);
    EXPECT_TRUE(passes[0]["due"].get<bool>());
    EXPECT_TRUE(passes[0]["allowed"].get<bool>());

    EXPECT_FALSE(passes[1]["due"].get<bool>());
    // Its AOS is at 12:20 UTC, hours after the window of 0600-0700. The pass stays in the list
    // with the reason beside it.
    EXPECT_EQ(passes[1]["why"], "outside its run window");
    // A pass cut short is still allowed; the abort time only says when it ends early.
    EXPECT_EQ(passes[2]["abort"]["at"], kNow + 2900);
    EXPECT_TRUE(passes[2]["allowed"].get<bool>());
    EXPECT_EQ(passes[3]["why"], "priority 0");
    EXPECT_TRUE(passes[3]["abort"].is_null());

    // 1000 s on the ISS pass is over and nothing is due. The next pass
    // is SO-50's all the same: its run window is the run check's business.
    d = document(kNow + 1000);
    // The ISS pass ended at kNow + 620. SO-50 rises at kNow + 1200 and becomes due 30 seconds
    // before that, which at kNow + 1000 is still ahead.
    EXPECT_TRUE(d["due"].is_null());
    EXPECT_EQ(d["passes"].size(), 3u);
    EXPECT_EQ(d["passes"][d["next"].get<std::size_t>()]["satellite"], "so-50");
}

TEST_F(StatusDocument, RunsUsedUpFromTheRunRecord)
{
    const std::int32_t aos = kNow + 2400, los = aos + 800;
    // The record's maximum time has to equal that of the pass, the middle of its 800 seconds, or
    // the run would not count for it. AO-07 is allowed a single run, so this one uses it up.
    dir.write("quorvel.dat", scheduler::encodeRunRecord({"ao-07", aos + 400, aos - 20, 1}));
    json d = document(aos + 100);
    // At this time the ISS and SO-50 passes are over, which puts the AO-07 pass first. Without any
    // pass, the element taken below would hold nothing to check.
    ASSERT_FALSE(d["passes"].empty());
    const json& pass = d["passes"][0];
    EXPECT_EQ(pass["satellite"], "ao-07");
    EXPECT_EQ(pass["runs"], 1);
    EXPECT_EQ(pass["allowedRuns"], 1);
    EXPECT_EQ(pass["why"], "runs used up (1 of 1)");
    // Being in progress depends on the time alone and holds although no further run is allowed.
    EXPECT_TRUE(pass["inProgress"].get<bool>());
    EXPECT_LT(aos + 100, los);
}

TEST_F(StatusDocument, ElementSetsTurnStaleAfterTwoWeeks)
{
    json fresh = document(kNow);
    EXPECT_EQ(fresh["elements"]["file"], "orbs280n.ele");
    EXPECT_GT(fresh["elements"]["sets"].get<int>(), 50);
    // kNow is day 281.5 of the year, so the set is 281.5 - 279.53 = 1.97 days old, and whole days
    // are counted.
    EXPECT_EQ(fresh["elements"]["ageDays"], 1);  // ISS's set, of 2026 day 279.53
    EXPECT_FALSE(fresh["elements"]["stale"].get<bool>());

    // 24 days later the age is 25.97 days, shown as 25. The page takes its warning from the same
    // document.
    json stale = document(kNow + 24 * 86400);
    EXPECT_EQ(stale["elements"]["ageDays"], 25);
    EXPECT_TRUE(stale["elements"]["stale"].get<bool>());
    EXPECT_NE(statusPage(stale).find("Element sets 25 days old"), std::string::npos);
}

// Each case starts from a sound folder and spoils one file. The document must name that file and
// the page must still be drawn with its pass table.
TEST_F(StatusDocument, MissingAndGarbledFilesAreNamedAndTheRestIsShown)
{
    struct Case {
        const char* what;
        std::function<void(testing::ScratchDir&)> change;
        const char* file;
        const char* state;
    };
    // Garbled means the file is there but yields nothing usable, which includes a priority file of
    // comments only. With no element file to name, the entry carries the pattern from the
    // configuration instead.
    const std::vector<Case> cases = {
        {"no pass file", [](auto& d) { std::filesystem::remove(d.path() / "pass.txt"); }, "pass.txt",
         "missing missing"},
        {"pass file of garbage", [](auto& d) { d.write("pass.txt", std::string("\x01\xff garbage\n", 11)); },
         "pass.txt", "garbled holds no pass lines"},
        {"no priority file", [](auto& d) { std::filesystem::remove(d.path() / "quorvel.pri"); }, "quorvel.pri",
         "missing missing"},
        {"priority file of comments", [](auto& d) { d.write("quorvel.pri", "; nothing\r\n"); }, "quorvel.pri",
         "garbled names no satellite"},
        {"no element file", [](auto& d) { std::filesystem::remove(d.path() / "orbs280n.ele"); }, "orbs???n.ele",
         "missing no element file matches it"},
        {"element file of garbage", [](auto& d) { d.write("orbs280n.ele", "1 2 3\n"); }, "orbs280n.ele",
         "garbled holds no element sets"},
        {"no configuration", [](auto& d) { std::filesystem::remove(d.path() / "quorvel.cfg"); }, "quorvel.cfg",
         "missing missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so that damage done in one does not reach the next.
        testing::ScratchDir fresh;
        fresh.write("quorvel.cfg", kConfig);
        fresh.write("quorvel.pri", kPriorities);
        fresh.write("orbs280n.ele", bulletin());
        // Copies the bytes the fixture saved instead of saving the passes again.
        fresh.write("pass.txt", dir.read("pass.txt"));
        c.change(fresh);
        // A new reader as well: one kept from an earlier case would still hold that case's
        // snapshot.
        StationReader fresher;
        fresher.refresh(kNow);
        StatusInputs inputs;
        inputs.now = kNow;
        inputs.station = &fresher.snapshot();
        json d = statusDocument(inputs);
        EXPECT_EQ(fileState(d, c.file), c.state);
        std::string page = statusPage(d);
        EXPECT_NE(page.find(std::string("class=\"problem\">") + c.file + ":"), std::string::npos);
        EXPECT_NE(page.find("id=\"passes\""), std::string::npos);  // the page goes on
    }
}

// refresh returns true when it has read something. The read counter must stay put on the second
// call, since no file changed between the two.
TEST_F(StatusDocument, ReadsAgainOnlyWhatChanged)
{
    ASSERT_TRUE(reader.refresh(kNow));
    std::uint64_t reads = reader.snapshot().reads;
    EXPECT_FALSE(reader.refresh(kNow + 1));
    EXPECT_EQ(reader.snapshot().reads, reads);

    writePasses({makePass("so-50", kNow + 100, 600, 33, 7)});
    EXPECT_TRUE(reader.refresh(kNow + 2));
    // Checked before at(0) is used. The new file replaces the old list, so its one pass is all
    // that remains of the five.
    ASSERT_EQ(reader.snapshot().passes.count(), 1);
    EXPECT_EQ(reader.snapshot().passes.at(0).maxElevation, 33);

    // A file that did not exist before counts as a change too.
    dir.write("pass.log", "  1    iss time=12:00:00 aos=12:00:20 los=12:10:20 date=08OCT26 el=50 \r\n");
    EXPECT_TRUE(reader.refresh(kNow + 3));
    json d = document(kNow + 4);
    ASSERT_EQ(d["handovers"].size(), 1u);
    // The blank and the line break at the end are trimmed, while the leading blanks that keep the
    // columns in line stay.
    EXPECT_EQ(d["handovers"][0], "  1    iss time=12:00:00 aos=12:00:20 los=12:10:20 date=08OCT26 el=50");
}

TEST_F(StatusDocument, TheRotorAndOrbitDrvAsTheDriversAnswer)
{
    testing::FakeHost fake(kNow);
    // The driver is loaded at 0x63, and readDrivers has to be asked with the same number to find
    // it.
    tracking::DriverStation& station =
        fake.drivers().load(0x63, {tracking::HandlerKind::RotorOrbit}, testing::FakeDriverOptions{});
    station.rotor().setTracking(true, fake.clock.milliseconds());
    station.rotor().setTarget(123, 45, fake.clock.milliseconds());
    // The rotor needs time to reach its target, so the clock is moved on by a second before each
    // tick. After 40 of them it stands at 123 and 45.
    for (int second = 0; second < 40; ++second) {
        fake.clock.advanceMs(1000);
        fake.drivers().tick();
    }
    // The comma expression refreshes first and then takes the snapshot, so the element sets given
    // to readDrivers are loaded.
    const StationSnapshot& snapshot = (reader.refresh(kNow), reader.snapshot());
    json d = document(kNow, readDrivers(fake.drivers(), 0x63, -1, snapshot.keps));
    const json& drivers = d["drivers"];
    EXPECT_TRUE(drivers["resident"].get<bool>());
    EXPECT_TRUE(drivers["orbitDrv"].get<bool>());
    EXPECT_EQ(drivers["azimuth"], 123);
    EXPECT_EQ(drivers["elevation"], 45);
    EXPECT_FALSE(drivers["rotorLinkDown"].get<bool>());
    EXPECT_EQ(drivers["orbitSatellite"], "");

    // Nothing is loaded at 0x64. The document then says so itself, and the page shows a sentence
    // in place of readings.
    json none = document(kNow, readDrivers(fake.drivers(), 0x64, -1, snapshot.keps));
    EXPECT_FALSE(none["drivers"]["resident"].get<bool>());
    EXPECT_NE(statusPage(none).find("No tracking drivers answer."), std::string::npos);
}

TEST_F(StatusDocument, ThePageShowsTheDuePassRowAndEscapesTheFilesText)
{
    // A satellite name with markup in it, carried from the pass file to the page. It must appear
    // in escaped form and nowhere as written, the drawings included.
    writePasses({makePass("<b>x", kNow + 20, 600, 50, 9)});
    std::string page = statusPage(document(kNow));
    EXPECT_NE(page.find("<tr id=\"pass-0\" class=\"due\">"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;b&gt;x"), std::string::npos);
    EXPECT_EQ(page.find("<b>x"), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"skyplot\""), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"timeline\""), std::string::npos);
    EXPECT_EQ(page.find("http-equiv=\"refresh\" content=\"5\""), page.find("http-equiv=\"refresh\""));
    // The page works without scripts; the refresh header alone brings it up to date.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);  // nothing fetched from elsewhere
}

}  // namespace
}  // namespace quorvel::status
