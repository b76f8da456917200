// The pass search against real element sets: crossings compared with a
// separate second-by-second evaluation of the same model, the overshoot
// rule, the step reduction, the stop conditions and the three places where
// the stepping is mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/local_zone.h"
#include "orbit/day_number.h"
#include "orbit/pass_search.h"
#include "screens/generation_screen.h"
#include "station/kep_loader.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::orbit {
namespace {

using testing::FakeHost;
using testing::ScratchDir;

constexpr std::int32_t kNoon = 1733140800;  // 2024-12-02 12:00 UTC, a few hours after the sets' epochs
constexpr std::int32_t kDay = 86400;

class FoundList : public PassSearchList {
public:
    int count() const override { return static_cast<int>(passes.size()); }
    void append(const FoundPass& pass) override { passes.push_back(pass); }
    void dropLast() override { passes.pop_back(); }
    bool currentPassDue(std::int32_t now) const override { return dueAt != 0 && now >= dueAt; }
    std::vector<FoundPass> passes;
    std::int32_t dueAt = 0;  // 0: nothing waited for
};

// Crossings from reference_orbit.py crossings: up through 0 and 1 degree,
// down through 0 and -1 degree (up 1 is 0 when the pass stays below 1).
struct Crossings {
    std::int32_t up0, up1, down0, downMinus1;
};

const std::vector<Crossings> kOscar7 = {
    {1733143751, 1733143770, 1733145054, 1733145074}, {1733150624, 1733150654, 1733151497, 1733151526},
    {1733170173, 0, 1733170472, 1733170544},          {1733176315, 1733176336, 1733177499, 1733177521},
    {1733182974, 1733182993, 1733184298, 1733184317}, {1733190086, 1733190124, 1733190862, 1733190899},
    {1733219984, 1733220022, 1733220765, 1733220801},
};
const std::vector<Crossings> kIss = {
    {1733156550, 1733156567, 1733157178, 1733157195}, {1733162361, 1733162378, 1733162976, 1733162994},
    {1733168333, 1733168362, 1733168740, 1733168768}, {1733174301, 1733174343, 1733174600, 1733174636},
    {1733180090, 1733180112, 1733180607, 1733180629}, {1733185859, 1733185875, 1733186516, 1733186533},
    {1733191711, 1733191732, 1733192223, 1733192243},
};

class PassSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyData("tle-amateur-2024.txt", "keps.txt");
        copyData("tle-amsat-bulletin-2026.txt", "bulletin.txt");
        kep.kepFileName = "keps.txt";
        // A narrow output window keeps every progress line: a bad-crossing
        // line (74 characters) fills two rows and the next line starts below.
        fake.screen.setWindow(1, 1, 37, 25);
    }

    void copyData(const char* name, const std::string& as)
    {
        std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        dir.write(as, text.str());
    }

    // The search as generation runs it: the element file loaded first, the
    // progress on the screen, a key read.
    PassSearchResult search(std::string_view name, std::int32_t start, std::int32_t end, int minElevation = 0)
    {
        platform::Host host = fake.host();
        loadKepSets(table, kep, false);
        scheduler::GenerationProgress progress(host, false);
        return searchPasses({table, settings, zone}, {name, minElevation}, start, end, list, progress);
    }

    // A key is seen and left waiting.
    class PeekingControl : public SearchControl {
    public:
        explicit PeekingControl(platform::Host host) : host_(host) {}
        bool keyPressed() override { return host_.keyboard.keyAvailable(); }
        std::int32_t now() override { return host_.clock.now(); }

    private:
        platform::Host host_;
    };

    NextEvent next(std::string_view name, std::int32_t now, int minElevation = 0, WatchedPass watched = {})
    {
        fake.clock.set(now);
        loadKepSets(table, kep, false);
        PeekingControl control(fake.host());
        return nextEventTime({table, settings, zone}, findKepSet(table, name), watched, false, minElevation, now,
                             control);
    }
    // The event time the search gives; a failure (and 0) when it gives none.
    std::int32_t nextTime(std::string_view name, std::int32_t now, int minElevation = 0, WatchedPass watched = {})
    {
        NextEvent event = next(name, now, minElevation, watched);
        const std::int32_t* time = std::get_if<std::int32_t>(&event);
        EXPECT_NE(time, nullptr) << name << " from " << now << ": no event time";
        return time ? *time : 0;
    }

    std::string progress() const
    {
        std::string text;
        for (int row = 1; row <= 25; ++row) text += fake.screen.rowText(row, 1, 37);
        return text;
    }

    double elevationAt(std::string_view name, std::int32_t t)
    {
        int index = findKepSet(table, name);
        return SatelliteOrbit(table.sets[static_cast<std::size_t>(index)], settings.site)
            .stateAt(console::dayNumberAt(t))
            .elevation;
    }

    ScratchDir dir;
    FakeHost fake{kNoon};
    KepTable table;
    KepSettings kep;
    PassSearchSettings settings;
    console::LocalZone zone;
    FoundList list;
};

// Passes of a short period without a bad crossing have their maximum at
// the middle of the pass.
void expectWithinAccuracy(const std::vector<FoundPass>& found, const std::vector<Crossings>& reference,
                          bool maximumAtMiddle = true)
{
    ASSERT_EQ(found.size(), reference.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Crossings& c = reference[i];
        EXPECT_GE(found[i].aos, c.up0) << "pass " << i;
        EXPECT_LE(found[i].aos, c.up1 != 0 ? c.up1 : c.down0) << "pass " << i;
        EXPECT_GE(found[i].los, c.down0) << "pass " << i;
        EXPECT_LE(found[i].los, c.downMinus1) << "pass " << i;
        if (maximumAtMiddle) {
            EXPECT_EQ(found[i].maxTime, (std::int64_t{found[i].aos} + found[i].los) / 2) << "pass " << i;
        }
    }
}

TEST_F(PassSearch, CrossingsAgreeWithASeparateSecondBySecondEvaluation)
{
    // The reference scans 24 hours; AO-7's next pass begins 400 s before their end.
    ASSERT_EQ(search("oscar 7", kNoon, kNoon + 85000), PassSearchResult::Done);
    expectWithinAccuracy(list.passes, kOscar7);
    list.passes.clear();
    ASSERT_EQ(search("ISS", kNoon, kNoon + 85000), PassSearchResult::Done);
    expectWithinAccuracy(list.passes, kIss);
}

TEST_F(PassSearch, ProgressLinesAndMaximum)
{
    fake.screen.wholeScreenWindow();
    ASSERT_EQ(search("OSCAR 7", kNoon, kNoon + 4000), PassSearchResult::Done);
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_EQ(list.passes[0].maxElevation, 58);
    // Name cut to its last 12 characters, local (here UTC) AOS, azimuths, length, maximum.
    EXPECT_EQ(fake.screen.rowText(1).substr(0, 77),
              "   1 car 7 (ao-7)  02DEC24 12:49:11   11   213     00 00:21:45            58 ");
}

TEST_F(PassSearch, SatelliteAlreadyUpListsItsNextPass)
{
    ASSERT_EQ(search("ISS", kIss[1].up0 + 60, kIss[2].downMinus1), PassSearchResult::Done);
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_GE(list.passes[0].aos, kIss[2].up0);
}

TEST_F(PassSearch, PassStraddlingTheEndTimeIsCompleted)
{
    ASSERT_EQ(search("OSCAR 7", kNoon, kOscar7[0].up1 + 60), PassSearchResult::Done);
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_GE(list.passes[0].los, kOscar7[0].down0);
}

TEST_F(PassSearch, MissingSetsAndSatellites)
{
    kep.kepFileName = "none.txt";
    EXPECT_EQ(search("ISS", kNoon, kNoon + kDay), PassSearchResult::NoKepSets);
    kep.kepFileName = "keps.txt";
    table = KepTable{};
    EXPECT_EQ(search("XX-99", kNoon, kNoon + kDay), PassSearchResult::NoKepSet);
    EXPECT_EQ(fake.screen.rowText(1, 1, 37), std::string(37, ' '));
    EXPECT_EQ(next("XX-99", kNoon), NextEvent(EventSearchStop::Stopped));
}

TEST_F(PassSearch, KeyEndsTheSearchAndIsRead)
{
    fake.keyboard.typeKey('x');
    EXPECT_EQ(search("ISS", kNoon, kNoon + kDay), PassSearchResult::KeyPressed);
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    EXPECT_TRUE(list.passes.empty());
}

TEST_F(PassSearch, StopsWhenTheCurrentPassComesDue)
{
    list.dueAt = kNoon;  // the pass Quorvel waits for is due now
    list.passes.push_back({kNoon, kNoon + 600, kNoon + 300, 20});
    EXPECT_EQ(search("ISS", kNoon, kNoon + kDay), PassSearchResult::Done);
    EXPECT_EQ(list.passes.size(), 1u);
}

TEST_F(PassSearch, FullListDropsThePassThatFilledIt)
{
    list.passes.resize(kPassListCapacity - 1);
    EXPECT_EQ(search("ISS", kNoon, kNoon + kDay), PassSearchResult::ListFull);
    EXPECT_EQ(list.count(), kPassListCapacity - 1);
}

TEST(OvershootRule, ACrossingBeyondTheAccuracyStandsOnlyWhereTheMaskStepped)
{
    struct Case {
        double miss;
        int thr, prevThr;
        bool bad;
    } cases[] = {
        {2.5, 0, 0, true},  {2.5, 0, 2, true},   {2.5, 0, 3, false}, {2.5, 5, 2, false},
        {1.0, 0, 0, false}, {0.99, 0, 0, false}, {2.5, 2, 0, true},  {-0.5, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossingOvershot(c.miss, c.thr, c.prevThr, 1.0), c.bad) << c.miss << " " << c.thr << " " << c.prevThr;
}

// A 60-degree mask value at azimuth 90: AO-7 comes out from behind it 5
// degrees above the mask, and the AOS stands because the mask fell by more
// than that since the previous sample.
TEST_F(PassSearch, MaskStepLetsAnOvershotAosStand)
{
    settings.horizonMask = {0, 0, 60, 0, 0, 0, 0, 0};
    ASSERT_EQ(search("OSCAR 7", kNoon, kNoon + kDay), PassSearchResult::Done);
    EXPECT_TRUE(fake.speaker.tones.empty());
    auto pass =
        std::find_if(list.passes.begin(), list.passes.end(), [](const FoundPass& p) { return p.aos == 1733176892; });
    ASSERT_NE(pass, list.passes.end());
    int index = findKepSet(table, "OSCAR 7");
    SatState atAos = SatelliteOrbit(table.sets[static_cast<std::size_t>(index)], settings.site)
                         .stateAt(console::dayNumberAt(pass->aos));
    EXPECT_GT(atAos.elevation - horizonElevation(static_cast<int>(atAos.azimuth), settings.horizonMask), 2.5);
}

// With an accuracy of 0.01 degree every crossing is overshot until the step
// is down to 1 second and the accuracy has widened.
TEST_F(PassSearch, BadAosReducesTheBaseStepOf15To12_9_6_3_1)
{
    settings.aoslosAccuracy = 0.01;
    ASSERT_EQ(search("OSCAR 7", kNoon, kOscar7[0].up1 + 60), PassSearchResult::Done);
    std::string text = progress();
    std::vector<std::string> steps;
    for (std::size_t at = text.find("bad AOS"); at != std::string::npos; at = text.find("bad AOS", at + 1)) {
        std::size_t size = text.find("step size ", at) + 10;
        steps.push_back(text.substr(size, text.find(' ', size) - size));
    }
    ASSERT_GE(steps.size(), 5u) << text;
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 5),
              (std::vector<std::string>{"12", "9", "6", "3", "1"}));
    EXPECT_EQ(fake.speaker.tones.front().frequency, 1000);
    EXPECT_EQ(fake.speaker.tones.front().durationMs, 100);
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_GE(list.passes[0].aos, kOscar7[0].up0);
    EXPECT_LE(list.passes[0].aos, kOscar7[0].up1);
}

// Base steps 2 and 3 come down to 1 second too (by one second a time), so
// the accuracy can widen and the search ends; 1 and 4 end as they always did.
TEST_F(PassSearch, EveryBaseStepFrom1To4Ends)
{
    settings.aoslosAccuracy = 0.01;
    for (int base : {1, 2, 3, 4}) {
        settings.minKepTimeStep = base;
        list.passes.clear();
        ASSERT_EQ(search("OSCAR 7", kNoon, kOscar7[1].downMinus1), PassSearchResult::Done) << base;
        EXPECT_EQ(list.passes.size(), 2u) << base;
    }
}

// The threshold is the higher of the mask and the minimum elevation; -3
// with a zero mask is 0 in both searches. A negative mask value counts in
// searchPasses but nextEventTime never goes below 0.
TEST_F(PassSearch, NegativeMinimumElevationAndMask)
{
    ASSERT_EQ(search("OSCAR 7", kNoon, kOscar7[0].downMinus1, -3), PassSearchResult::Done);
    expectWithinAccuracy(list.passes, {kOscar7[0]});
    std::int32_t aos = nextTime("OSCAR 7", kNoon, -3);
    EXPECT_GE(aos, kOscar7[0].up0);
    EXPECT_LE(aos, kOscar7[0].up1);

    settings.horizonMask.fill(-3);
    list.passes.clear();
    ASSERT_EQ(search("OSCAR 7", kNoon, kOscar7[0].downMinus1, -5), PassSearchResult::Done);
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_LT(list.passes[0].aos, kOscar7[0].up0);
    EXPECT_GT(list.passes[0].los, kOscar7[0].downMinus1);
    EXPECT_NEAR(elevationAt("OSCAR 7", list.passes[0].aos), -3, 1.0);
    aos = nextTime("OSCAR 7", kNoon, -5);
    EXPECT_GE(aos, kOscar7[0].up0);
    EXPECT_LE(aos, kOscar7[0].up1);
}

TEST_F(PassSearch, NextEventIsTheAosOrTheLosOfAPassInProgress)
{
    std::int32_t aos = nextTime("ISS", kNoon);
    EXPECT_GE(aos, kIss[0].up0);
    EXPECT_LE(aos, kIss[0].up1);
    std::int32_t los = nextTime("ISS", kIss[0].up1 + 60);
    EXPECT_GE(los, kIss[0].down0);
    EXPECT_LE(los, kIss[0].downMinus1);
    // A raised minimum elevation moves the event into the pass.
    EXPECT_GT(nextTime("ISS", kNoon, 10), kIss[0].up1 + 30);
}

TEST_F(PassSearch, NextEventStopsForKeysAndTheCurrentPass)
{
    fake.keyboard.typeKey('k');
    EXPECT_EQ(next("ISS", kNoon), NextEvent(EventSearchStop::KeyWaiting));
    EXPECT_EQ(fake.keyboard.pending(), 1u);  // left for the main loop
    fake.keyboard.readKey();
    EXPECT_EQ(next("ISS", kNoon, 0, {1, kNoon}), NextEvent(EventSearchStop::Stopped));
    EXPECT_EQ(next("ISS", kNoon, 0, {-1, 0}), NextEvent(EventSearchStop::Stopped));
    EXPECT_GT(nextTime("ISS", kNoon, 0, {1, kNoon + 1}), kNoon);
    kep.kepFileName = "none.txt";
    table = KepTable{};
    EXPECT_EQ(next("ISS", kNoon), NextEvent(EventSearchStop::NoKepSets));
}

// A keyboard that reports a key once the search has looked at it too often:
// a search still stepping by then would freeze the main loop for minutes.
class PatientKeyboard : public platform::Keyboard {
public:
    bool keyAvailable() override { return ++polls > kPatience; }
    int readKey() override { return 0; }
    bool waitForKeyOrTimeout(int) override { return keyAvailable(); }
    static constexpr long kPatience = 100000;
    long polls = 0;
};

// From the demo station (52 N) SRMSAT (inclination 20 degrees) never rises
// and QO-100 (geostationary) never sets: the search gives up instead of
// stepping to the end of 32-bit time.
TEST_F(PassSearch, NextEventGivesUpOnASatelliteThatNeverRisesOrSets)
{
    kep.kepFileName = "bulletin.txt";
    settings.site = {52.21, 0.09, 20};
    constexpr std::int32_t kDemoStart = 1791292560;  // 2026-10-06 13:16 UTC, a day after the sets' epochs
    fake.clock.set(kDemoStart);
    loadKepSets(table, kep, false);
    for (const char* name : {"SRMSAT", "QO-100"}) {
        PatientKeyboard keyboard;
        platform::Host host{fake.screen, keyboard, fake.clock, fake.speaker, fake.commands};
        PeekingControl control(host);
        EXPECT_EQ(nextEventTime({table, settings, zone}, findKepSet(table, name), {}, false, 0, kDemoStart, control),
                  NextEvent(EventSearchStop::Stopped))
            << name << " after " << keyboard.polls << " samples";
    }
}

// AO-73 crossing the zenith at the demo station. A bad LOS used to be
// followed by ordinary steps of diff^2 / 16 from inside the pass (hundreds
// of seconds near the zenith), overshooting again until the accuracy had
// widened: the LOS came at 1791348058, 29 s after the satellite was 1
// degree below the horizon. The retried crossing is now stepped at the
// current step and the LOS lies in the band.
TEST_F(PassSearch, NearOverheadPassAfterABadLos)
{
    kep.kepFileName = "bulletin.txt";
    settings.site = {52.21, 0.09, 20};
    ASSERT_EQ(search("AO-73", 1791288000, 1791347400), PassSearchResult::Done);  // from 2026-10-06 12:00 UTC
    EXPECT_NE(progress().find("bad LOS"), std::string::npos) << progress();
    ASSERT_EQ(list.passes.size(), 6u);
    list.passes.erase(list.passes.begin(), list.passes.begin() + 5);
    // reference_orbit.py crossings: up 0, up 1, down 0, down -1.
    expectWithinAccuracy(list.passes, {{1791347304, 1791347320, 1791348013, 1791348029}}, false);
    EXPECT_EQ(list.passes[0].maxElevation, 88);
}

// The same pass seen by nextEventTime from anywhere in its first half.
// After a bad LOS it went back to a sample near the zenith and stepped
// diff^2 / 5 from there again: LOS times up to 1011 s late (1791349024).
// Now the LOS lies in the band whatever the sample grid.
TEST_F(PassSearch, NearOverheadLosFromNextEventTime)
{
    kep.kepFileName = "bulletin.txt";
    settings.site = {52.21, 0.09, 20};
    for (std::int32_t now = 1791347340; now < 1791347660; now += 7) {
        std::int32_t los = nextTime("AO-73", now);
        EXPECT_GE(los, 1791348013) << now;
        EXPECT_LE(los, 1791348029) << now;
    }
}

// AO-10 (period 699 minutes) at the default station. The jump to AOS + 0.85
// of a period after the 157-minute pass of 1733309476 lands at 1733345148,
// inside the next pass, which the search then took for one already in
// progress and never listed. Long periods now go on from the LOS.
TEST_F(PassSearch, HighOrbitPassesAreNotSkippedByTheJump)
{
    ASSERT_EQ(search("PHASE 3B", kNoon, 1733345000), PassSearchResult::Done);
    ASSERT_EQ(list.passes.size(), 4u);
    const FoundPass& shortPass = list.passes[2];
    EXPECT_EQ(shortPass.aos, 1733309476);
    const FoundPass& skipped = list.passes[3];
    int jump =
        static_cast<int>(0.85 * 86400 / table.sets[static_cast<std::size_t>(findKepSet(table, "PHASE 3B"))].meanMotion);
    EXPECT_GT(shortPass.aos + jump, skipped.aos);
    EXPECT_LT(shortPass.aos + jump, skipped.los);
    EXPECT_EQ(skipped.maxElevation, 18);
    EXPECT_GE(elevationAt("PHASE 3B", skipped.aos), 0);
    EXPECT_LT(elevationAt("PHASE 3B", skipped.aos - 60), 0);
}

// On a 10-hour AO-10 pass the running maximum beats the middle of the pass
// (where the satellite is far lower); the stored maximum is the highest
// sample's time and rounded elevation, not the time of a start sample.
TEST_F(PassSearch, LongPassKeepsItsHighestSample)
{
    ASSERT_EQ(search("PHASE 3B", kNoon, kNoon + 3600 * 12), PassSearchResult::Done);
    ASSERT_EQ(list.passes.size(), 1u);
    const FoundPass& pass = list.passes[0];
    std::int32_t middle = static_cast<std::int32_t>((std::int64_t{pass.aos} + pass.los) / 2);
    EXPECT_NE(pass.maxTime, middle);
    EXPECT_GT(pass.maxTime, pass.aos);
    EXPECT_EQ(pass.maxElevation, static_cast<int>(std::floor(elevationAt("PHASE 3B", pass.maxTime) + 0.5)));
    EXPECT_LT(elevationAt("PHASE 3B", middle) + 0.5, pass.maxElevation);
}

}  // namespace
}  // namespace quorvel::orbit
