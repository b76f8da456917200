// The scheduler's side of the resident drivers against the fake drivers:
// detection down the chain, the rotor box, the operator's commands with
// their guards, OrbitDRV's loading, the flip decision and the park wait.
#include "scheduler/driver_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "console/local_zone.h"
#include "support/command_test_support.h"
#include "support/fake_drivers.h"
#include "support/fakes.h"
#include "support/sample_kep_set.h"
#include "support/schedule_test_support.h"
#include "tracking/driver_blocks.h"

namespace quorvel::scheduler {
namespace {

using tracking::HandlerKind;
using Chain = std::vector<HandlerKind>;

constexpr std::int32_t kStart = 1733140800;  // 2024-12-02 12:00 UTC, near the set's epoch
constexpr int kVector = 99;                  // rotorInterrupt's default, 63h

// A handler of the test's own on top of the chain: answers RotorDRV 00h and
// 03h, OrbitDRV FFh and F9h as set, with OrbitDRV's name in its memory.
class StubHandler : public tracking::DriverHandler {
public:
    // This signature names both drivers, so detection finds RotorDRV and OrbitDRV in this one
    // handler.
    std::string_view signature() const override { return tracking::kRotorOrbitSignature; }
    // Elevations travel in ax and cx, azimuths in bx and dx. F9h answers with a state in ax and
    // the place of the name in di and dx, as segment and offset. Any other function returns false,
    // which means this handler did not answer it.
    bool handle(platform::DriverRegisters& r, std::span<const std::uint8_t>, std::int64_t,
                std::uint16_t segment) override
    {
        switch (r.ah()) {
        case 0x00: r.setAl(status); return true;
        case 0x03:
            r.ax = static_cast<std::uint16_t>(currentElevation);
            r.bx = static_cast<std::uint16_t>(currentAzimuth);
            r.cx = static_cast<std::uint16_t>(targetElevation);
            r.dx = static_cast<std::uint16_t>(targetAzimuth);
            return true;
        case 0xFF: r.ax = orbitFlags; return true;
        case 0xF9:
            r.ax = orbitHeld;
            r.di = segment;
            r.dx = tracking::kOrbitNameOffset;
            return true;
        default: return false;
        }
    }
    std::string residentName() const override { return name; }

    std::uint8_t status = 0x40;
    int currentAzimuth = 0, currentElevation = 0, targetAzimuth = 0, targetElevation = 0;
    std::uint16_t orbitFlags = 0x0C, orbitHeld = 0;
    std::string name;
};

class DriverSide : public ::testing::Test {
protected:
    DriverSide()
    {
        // No waiting before a load unless a test asks for it.
        station.config.KCTdisableDelay = 0;
        // The order matters to the name searches: "AO-1" at index 1 stands before "AO-10" at index
        // 2, so a search that takes the first match can be told from one that takes the best.
        // "UO-22" is index 0 and "AO-7" index 3.
        for (const char* name : {"UO-22", "AO-1", "AO-10", "AO-7"}) {
            orbit::KepSet& set = station.keps.sets[static_cast<std::size_t>(station.keps.count)];
            set = testing::sampleKepSet(name);
            set.meanAnomaly += 10 * station.keps.count;  // each set its own place
            ++station.keps.count;
        }
        // Keeps the text of each presented screen, so a message that is soon overwritten can still
        // be found by shown.
        fake.screen.onPresent = [this] {
            for (int row = 1; row <= 25; ++row) seen += fake.screen.rowText(row) + "\n";
        };
    }

    void load(const Chain& chain) { drivers.load(kVector, chain); }
    std::vector<std::string> functions() const { return drivers.functions(); }
    // The functions called since the last look, detection's reads not counted.
    std::vector<std::string> newCalls()
    {
        std::vector<std::string> all = drivers.functions();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(looked), all.end());
        // Moving the mark makes the next look start here. Tests call this once before the action
        // they check, to drop the calls made while setting up.
        looked = all.size();
        return fresh;
    }
    // Searches from the newest call back, then turns the reverse position into an index: with
    // three calls and a match on the newest, 3 - 0 - 1 gives 2. The function must have been
    // called. The reference points into the fake's own record, so read it before the next driver
    // call can add to that record.
    const testing::FakeDrivers::Call& lastCall(const std::string& function) const
    {
        auto names = drivers.functions();
        auto at = std::find(names.rbegin(), names.rend(), function);
        EXPECT_NE(at, names.rend()) << function;
        return drivers.calls[static_cast<std::size_t>(names.rend() - at - 1)];
    }
    // The reference is taken before the handler moves into the fake drivers, which own it from
    // then on. It lets a test change the answers between two draws, and must not be used after the
    // handler is unloaded.
    StubHandler& stub()
    {
        auto handler = std::make_unique<StubHandler>();
        StubHandler& ref = *handler;
        drivers.install(kVector, std::move(handler));
        return ref;
    }
    // The rotor box is 26 columns wide, so this reads one of its rows with both borders.
    std::string boxRow(int row, int column = 1) const { return fake.screen.rowText(row, column, column + 25); }

    testing::FakeHost fake{kStart};
    // Members are built in this order: keys needs the clock and screen of fake, host needs keys,
    // and station needs host. Moving one of them up would hand out a reference to an object not
    // yet built.
    testing::SnapshotKeyboard keys{fake.clock, fake.screen};
    platform::Host host{fake.screen, keys, fake.clock, fake.speaker, fake.commands, fake.drivers()};
    Station station{host};
    testing::FakeDrivers& drivers = fake.drivers();
    std::size_t looked = 0;
    std::string seen;  // every screen shown, row by row

    // A message can show up in a presented screen or in one kept when a key was waited for or
    // read, so both records are searched.
    bool shown(const std::string& text) const { return seen.find(text) != std::string::npos || keys.shown(text); }
    // Clears both records; otherwise a message from an earlier step would satisfy a later check.
    void forget()
    {
        seen.clear();
        keys.shots.clear();
    }
};

using V = std::vector<std::string>;

// The bits add up: 1 for RotorDRV, 2 for OrbitDRV and 4 for FlipDRV. A RotorOrbit handler alone
// gives 3, and with FlipDRV found below it 7.
TEST_F(DriverSide, DetectionFollowsTheSignaturesAndTheFlipSearch)
{
    struct Case {
        Chain chain;  // loading order: the last is what the vector points at
        int rotorStop;
        int bits;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{HandlerKind::Rotor}, 0, 1},
        {{HandlerKind::RotorOrbit}, 0, 3},
        {{HandlerKind::Flip, HandlerKind::RotorOrbit}, 0, 7},   // FlipDRV below OrbitDRV
        {{HandlerKind::Flip, HandlerKind::RotorOrbit}, -1, 3},  // never looked for with rotorStop -1
        {{HandlerKind::Rotor, HandlerKind::Flip}, 0, 5},
        {{HandlerKind::Rotor, HandlerKind::Flip}, -1, 1},
        // FlipDRV above OrbitDRV: "RotorDRV+FlipDRV" on top hides OrbitDRV.
        {{HandlerKind::RotorOrbit, HandlerKind::Flip}, 0, 5},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty vector, so no handler of the case before can be found.
        drivers.unload(kVector);
        if (!c.chain.empty()) load(c.chain);
        station.config.rotorStop = static_cast<std::int16_t>(c.rotorStop);
        EXPECT_EQ(detectDrivers(station), c.bits) << c.chain.size() << " stop " << c.rotorStop;
        // The result and the presence kept in the station must agree, because the key commands are
        // guarded by the latter.
        EXPECT_EQ(station.drivers.presence(), c.bits);
    }
}

TEST_F(DriverSide, KeysAreIgnoredWithoutTheirDriver)
{
    struct Case {
        Chain chain;
        std::string acting;  // of a r n l o u f
    };
    const Case cases[] = {
        {{}, ""},
        {{HandlerKind::Rotor}, "arn"},
        {{HandlerKind::RotorOrbit}, "arnlou"},
        {{HandlerKind::RotorOrbit, HandlerKind::Flip}, "arnf"},  // no OrbitDRV seen: l o u ignored
    };
    station.config.rotorStop = 0;
    for (const Case& c : cases) {
        drivers.unload(kVector);
        if (!c.chain.empty()) load(c.chain);
        detectDrivers(station);
        for (char key : std::string("arnlouf")) {
            bool acts = c.acting.find(key) != std::string::npos;
            // The keys l, a and n ask for a line of text, which Enter ends, while the others read
            // a single key. The answer is queued only for keys that act, since an ignored key
            // would leave it for the next one.
            if (acts) keys.type(key == 'l' || key == 'a' || key == 'n' ? "\r" : "0");
            std::size_t before = drivers.calls.size();
            EXPECT_EQ(driverKey(station, key), acts) << key << " with " << c.chain.size();
            if (!acts) {
                // An ignored key must not reach the drivers at all, not even with a harmless
                // request.
                EXPECT_EQ(drivers.calls.size(), before) << key;
            }
        }
    }
}

TEST_F(DriverSide, DigitKeysPassTheDigitAndOtherKeysZero)
{
    // With FlipDRV on top both r and f act, which is all this test needs.
    load({HandlerKind::RotorOrbit, HandlerKind::Flip});
    station.config.rotorStop = 0;
    detectDrivers(station);
    keys.type("1");
    driverKey(station, 'f');
    // The register holds the digit's value, not its character code: '1' is sent as 1, not as 49.
    EXPECT_EQ(lastCall("7F").in.al(), 1);
    keys.type("x");
    driverKey(station, 'r');
    EXPECT_EQ(lastCall("09").in.al(), 0);
    keys.type("7");
    driverKey(station, 'r');
    EXPECT_EQ(lastCall("09").in.al(), 7);
}

TEST_F(DriverSide, LoadingWithTwoTypedLettersTakesTheFirstSetThatBeginsWithThem)
{
    load({HandlerKind::RotorOrbit});
    station.config.KCTdisableDelay = 2200;
    station.config.mycall = "N0CALL";
    // Set beforehand so that the -1 checked below proves that loading ends Quorvel's own steering.
    station.rotorSatelliteIndex = 2;
    detectDrivers(station);
    // Drops what was recorded before the key, so the list below holds the load alone.
    newCalls();
    keys.type("ao\r");
    std::int64_t startMs = fake.clock.milliseconds();
    ASSERT_TRUE(driverKey(station, 'l'));
    // The calls 09, FE and FD come once before the data and once after it. In between go the
    // elements (FB), the site (FC), the time (FA) and the name (0B). Since lastCall finds the
    // newest call, the check for 1 further down looks at the closing three.
    EXPECT_EQ(newCalls(), (V{"09", "FE", "FD", "FB", "FC", "FA", "05", "0C", "0B", "09", "FE", "FD"}));
    EXPECT_GE(fake.clock.milliseconds() - startMs, 2200);  // the KCT wait
    EXPECT_EQ(station.rotorSatelliteIndex, -1);
    tracking::OrbitElements elements;
    ASSERT_TRUE(tracking::readOrbitElementBlock(lastCall("FB").block, elements));
    EXPECT_EQ(elements.name, "ao");                                                 // the typed text, not "AO-1"
    EXPECT_NEAR(elements.set.meanAnomaly, station.keps.sets[1].meanAnomaly, 1e-9);  // "AO-1", the first beginning "ao"
    EXPECT_EQ(tracking::readRotorNameBlock(lastCall("0B").block), "ao");
    for (const char* f : {"09", "FE", "FD"}) EXPECT_EQ(lastCall(f).in.al(), 1) << f;
    tracking::OrbitSite site;
    ASSERT_TRUE(tracking::readOrbitSiteBlock(lastCall("FC").block, site));
    EXPECT_EQ(site.call, "N0CALL");
    double mjd = 0;
    ASSERT_TRUE(tracking::readModifiedJulianBlock(lastCall("FA").block, mjd));
    // Day numbers count from 1 for 1 January 1900, which is modified Julian day 15020, hence the
    // 15019. The test's start is day 45627.5 and so 60646.5. The tolerance of 0.01 day, about 14
    // minutes, covers the seconds the clock moved on after the block was sent.
    EXPECT_NEAR(mjd, console::dayNumberAt(fake.clock.now()) + 15019.0, 0.01);
    EXPECT_TRUE(shown("Waiting for timer tick to clear KCT..."));
    EXPECT_TRUE(shown("Loading OrbitDRV with ao"));
    EXPECT_EQ(drivers.station(kVector)->orbit()->name(), "ao");
}

TEST_F(DriverSide, LoadingFailures)
{
    // A typed name that no set begins with: the error box, nothing sent.
    load({HandlerKind::RotorOrbit});
    detectDrivers(station);
    newCalls();
    // Enter ends the name, and the blank after it answers the error box.
    keys.type("zz-9\r ");
    EXPECT_EQ(loadOrbitDriver(station, {}, 0), 0);
    EXPECT_TRUE(shown("Error, zz-9 not found, check spelling in sat. window"));
    EXPECT_TRUE(newCalls().empty());
    // Without OrbitDRV: an error box for the operator, silence for a hand-over.
    load({HandlerKind::RotorOrbit, HandlerKind::Flip});
    station.config.rotorStop = 0;
    forget();
    // A given name means a hand-over from the program, while the empty name used below makes the
    // function ask the operator. Both return 0 here, but only the operator gets to see why.
    EXPECT_EQ(loadOrbitDriver(station, "AO-7", 0), 0);
    EXPECT_FALSE(shown("Error"));
    keys.type(" ");
    EXPECT_EQ(loadOrbitDriver(station, {}, 0), 0);
    EXPECT_TRUE(shown("Error, OrbitDRV is not resident"));
    EXPECT_EQ(std::count(functions().begin(), functions().end(), "FB"), 0);
}

TEST_F(DriverSide, HandOverOfASatelliteWithoutASetSendsAllButTheElements)
{
    load({HandlerKind::RotorOrbit});
    newCalls();
    // "RS-44" is not among the fixture's sets. The load still counts as done and returns 1, with
    // the FB call left out.
    EXPECT_EQ(loadOrbitDriver(station, "RS-44", 0), 1);
    V calls = newCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FB"), 0);
    // Only the last eight calls are compared, so calls made before the data do not matter here.
    EXPECT_EQ(V(calls.end() - 8, calls.end()), (V{"FC", "FA", "05", "0C", "0B", "09", "FE", "FD"}));
    EXPECT_TRUE(shown("Loading OrbitDRV with RS-44"));
    EXPECT_FALSE(shown("Error"));
}

TEST_F(DriverSide, RotorTrackingMatchesTheShorterSetNameFirst)
{
    load({HandlerKind::RotorOrbit});
    detectDrivers(station);
    newCalls();
    // This search runs the other way round from the one for loading: it takes the first set whose
    // name begins the typed text. "ao-10" begins with "AO-1", so index 1 wins although "AO-10"
    // exists at index 2.
    keys.type("ao-10\r");
    ASSERT_TRUE(driverKey(station, 'a'));
    EXPECT_EQ(station.rotorSatelliteIndex, 1);  // "AO-1" comes before "AO-10"
    // An empty answer stops Quorvel's steering and tells RotorDRV nothing.
    keys.type("\r");
    driverKey(station, 'a');
    EXPECT_EQ(station.rotorSatelliteIndex, -1);
}

TEST_F(DriverSide, RotorTrackingCallOrder)
{
    load({HandlerKind::RotorOrbit});
    detectDrivers(station);
    // Text after the name does no harm: the answer begins with "UO-22", so index 0 is returned.
    keys.type("uo-22 now\r");
    newCalls();
    EXPECT_EQ(trackWithRotorDriver(station, {}), 0);
    V calls = newCalls();
    // Only the end of the list is compared; the 09 that closes it carries 1.
    EXPECT_EQ(V(calls.end() - 4, calls.end()), (V{"FE", "FD", "05", "09"}));
    EXPECT_EQ(lastCall("09").in.al(), 1);
    keys.type("\r");
    newCalls();
    EXPECT_EQ(trackWithRotorDriver(station, {}), -1);
    calls = newCalls();
    // After an empty answer the 05 call must be missing, and the result is -1 instead of an index.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "05"), 0);
}

TEST_F(DriverSide, SetRotorPositionReadsCommaOrSpaceSeparatedNumbers)
{
    load({HandlerKind::RotorOrbit});
    detectDrivers(station);
    for (const char* answer : {"120, 45\r", "120 45\r", "  120,45\r"}) {
        // Set again in each round, so that the -1 at the end comes from this round's command.
        station.rotorSatelliteIndex = 3;
        keys.type(answer);
        newCalls();
        ASSERT_TRUE(driverKey(station, 'n'));
        // The position call 04 comes last, after the three calls FE, FD and 09. Azimuth goes in dx
        // and elevation in cx.
        EXPECT_EQ(newCalls(), (V{"FE", "FD", "09", "04"})) << answer;
        EXPECT_EQ(lastCall("04").in.dx, 120) << answer;
        EXPECT_EQ(lastCall("04").in.cx, 45) << answer;
        EXPECT_EQ(station.rotorSatelliteIndex, -1);
    }
    keys.type("\r");  // an empty answer aborts
    newCalls();
    driverKey(station, 'n');
    EXPECT_TRUE(newCalls().empty());
}

TEST_F(DriverSide, SteeringRoundsHalfUpAndKeepsNegativeElevations)
{
    struct Case {
        double degrees;
        int sent;
    };
    // The conversion adds 0.5 and cuts towards zero. So 10.5 becomes 11.0 and gives 11, and 359.6
    // gives 360 without wrapping to 0. Below zero the cut goes upwards: -3.7 becomes -3.2 and
    // gives -3, and -12.5 gives -12.
    for (Case c : {Case{10.4, 10}, Case{10.5, 11}, Case{359.6, 360}, Case{-0.4, 0}, Case{-3.7, -3}, Case{-12.5, -12}})
        EXPECT_EQ(tracking::rotorDegrees(c.degrees), c.sent) << c.degrees;

    load({HandlerKind::Rotor});
    detectDrivers(station);
    station.rotorSatelliteIndex = 3;
    steerRotor(station);
    const Config& config = station.config;
    orbit::Site site{config.siteLatitude, config.siteLongitude, config.siteElevation};
    // The expected position is worked out here from the same set, site and clock time that the
    // steering uses. The clock must not move between the two, or the satellite would.
    orbit::SatState state =
        orbit::SatelliteOrbit(station.keps.sets[3], site).stateAt(console::dayNumberAt(fake.clock.now()));
    const auto& call = lastCall("04");
    EXPECT_EQ(call.in.dx, static_cast<std::uint16_t>(static_cast<int>(state.azimuth + 0.5)));
    // Registers are 16 bits without a sign, so an elevation below the horizon arrives as a large
    // number, -12 as 65524. The cast back to a signed type recovers it.
    EXPECT_EQ(static_cast<std::int16_t>(call.in.cx), static_cast<int>(state.elevation + 0.5));
}

TEST_F(DriverSide, RotorBoxShowsStatusFlagsNamesAndPositions)
{
    StubHandler& s = stub();
    s.status = 0x80 | 0x10 | 0x08 | 0x04 | 0x02;  // I, az "S", elevation moving up, azimuth moving down; R
    s.orbitFlags = 0x03;                          // A E T U
    s.currentAzimuth = 123;
    s.currentElevation = 45;
    s.targetAzimuth = 200;
    s.targetElevation = 270;  // out of range: the target pair shows 0 0
    // The leading blank is skipped and the name ends at the next one, so "FO-29" is shown, set to
    // the right in nine columns.
    s.name = " FO-29 extra";
    drawRotorBox(station);
    EXPECT_EQ(boxRow(20), "\xDA" + std::string(24, '\xC4') + "\xBF");
    // \x1B and \x18 are the code page 437 arrows left and up: left for an azimuth going down, up
    // for a rising elevation.
    EXPECT_EQ(boxRow(21), "\xB3Ta:  0\x1B Te:  0\x18    FO-29\xB3");
    // The border stands in a literal of its own because a hex escape takes every hex digit that
    // follows: in "\xB3Ca" the C and the a would become part of the number.
    EXPECT_EQ(boxRow(22),
              "\xB3"
              "Ca:123S Ce: 45  IAE RTU \xB3");
    EXPECT_EQ(boxRow(23), "\xC0" + std::string(24, '\xC4') + "\xD9");
    // Drawing leaves the cursor on the box's bottom row.
    EXPECT_EQ(fake.screen.whereY(), 23);

    // Quorvel's own satellite: flag D and the last 9 of a 12-character name.
    station.keps.sets[0].name = "FUNCUBE-1-AB";
    station.rotorSatelliteIndex = 0;
    s.status = 0x40 | 0x01 | 0x08;  // azimuth direction without movement: no arrow; elevation down
    // The last two arguments are the column and row of the upper left corner, so the text rows are
    // 9 and 10.
    drawRotorBox(station, 27, 8);
    EXPECT_EQ(boxRow(9, 27),
              "\xB3Ta:  0  Te:  0\x19"
              "CUBE-1-AB\xB3");
    EXPECT_EQ(boxRow(10, 27),
              "\xB3"
              "Ca:123  Ce: 45   AE  TUD\xB3");
}

TEST_F(DriverSide, OrbitDriverNamesInTheBox)
{
    struct Case {
        std::string own;
        std::uint16_t held;
        std::string shown;
    };
    // Any value but 0 in held gives "NO DATA", whatever the name is. Otherwise the name runs from
    // its first character that is not blank to the next blank.
    const Case cases[] = {
        {"AO-7", 0, "     AO-7"},
        {" RS-44 (dosaaf)", 0, "    RS-44"},
        {"AO-7", 1, "  NO DATA"},
        {"AO-7", 2, "  NO DATA"},
        // Longer than 18: read cut to 18 (OrbitDRV's copy is never written), the last 9 shown.
        {"ABCDEFGHIJKLMNOPQRSTUV", 0, "JKLMNOPQR"},
        {"", 0, "         "},
    };
    StubHandler& s = stub();
    for (const Case& c : cases) {
        s.name = c.own;
        s.orbitHeld = c.held;
        drawRotorBox(station);
        // The name field begins after the border, seven columns of azimuth, a blank and seven of
        // elevation: 1 + 7 + 1 + 7 is 16. It is nine columns wide and ends just before the right
        // border.
        EXPECT_EQ(boxRow(21).substr(16, 9), c.shown) << c.own;
    }
    EXPECT_EQ(s.name, "");  // nothing written into the driver's memory
}

TEST_F(DriverSide, NothingDrawnWithoutDrivers)
{
    fake.screen.gotoXY(1, 20);
    // Row 20 is where the top border would go, so drawing even the frame would overwrite this
    // text.
    fake.screen.write("untouched");
    drawRotorBox(station);
    EXPECT_EQ(fake.screen.rowText(20, 1, 9), "untouched");
    EXPECT_TRUE(drivers.calls.empty());
}

// The box through the drivers' life: an answer, a call that goes
// unanswered (no data, never zeros with flags), the drivers gone (the box
// cleared once, then left alone) and back (drawn again).
TEST_F(DriverSide, RotorBoxStatesAnswerFailedCallGoneAndBack)
{
    load({HandlerKind::RotorOrbit});
    drawRotorBox(station);
    EXPECT_EQ(boxRow(21), "\xB3Ta:  0  Te:  0   NO DATA\xB3");
    EXPECT_EQ(boxRow(22),
              "\xB3"
              "Ca:  0  Ce:  0  IAE     \xB3");

    // The number is how many FFh calls go unanswered. One failed call is enough to blank all four
    // positions and the flags, even though the other calls were answered.
    drivers.silentCalls[0xFF] = 1;
    drawRotorBox(station);
    EXPECT_EQ(boxRow(21), "\xB3Ta:     Te:      NO DATA\xB3");
    EXPECT_EQ(boxRow(22),
              "\xB3"
              "Ca:     Ce:             \xB3");

    drivers.unload(kVector);
    drawRotorBox(station);
    // The box takes up rows 20 to 23, and the first draw after the drivers are gone must blank all
    // four.
    for (int row = 20; row <= 23; ++row) EXPECT_EQ(boxRow(row), std::string(26, ' ')) << row;
    fake.screen.gotoXY(1, 21);
    fake.screen.write("the main screen");
    drawRotorBox(station);  // cleared once: what was drawn there since stays
    EXPECT_EQ(fake.screen.rowText(21, 1, 15), "the main screen");

    load({HandlerKind::RotorOrbit});
    drawRotorBox(station);
    EXPECT_EQ(boxRow(20), "\xDA" + std::string(24, '\xC4') + "\xBF");
    EXPECT_EQ(boxRow(22).substr(0, 8),
              "\xB3"
              "Ca:  0 ");
}

// A load with a call that goes unanswered is tried again and completes; one
// that never completes is said, never shown as loaded.
TEST_F(DriverSide, HandOverLoadsAreCheckedAndTriedAgain)
{
    load({HandlerKind::RotorOrbit});
    // The first element block gets no answer, so FB has to be called exactly twice for the load to
    // succeed.
    drivers.silentCalls[0xFB] = 1;
    EXPECT_EQ(loadOrbitDriver(station, "AO-7", 0), 1);
    V calls = functions();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FB"), 2);
    EXPECT_GE(drivers.triesAgain, 1);
    EXPECT_EQ(drivers.station(kVector)->orbit()->name(), "AO-7");
    EXPECT_TRUE(shown("Loading OrbitDRV with AO-7"));

    // The "Loading OrbitDRV" text of the first load must not be found by the last check.
    forget();
    // Far more silent calls than there are tries, so this load can never complete.
    drivers.silentCalls[0xFE] = 1000;
    std::int64_t start = fake.clock.milliseconds();
    EXPECT_EQ(loadOrbitDriver(station, "AO-10", 0), kOrbitLoadFailed);
    EXPECT_LE(fake.clock.milliseconds() - start, 8000);  // a few seconds of tries and the 2 s error box
    EXPECT_TRUE(shown("Error, OrbitDRV not loaded with AO-10"));
    EXPECT_FALSE(shown("Loading OrbitDRV"));
}

TEST_F(DriverSide, ParkingWaitsForTheRotorsUnlessAKeyEndsTheWait)
{
    station.config.parkKCTAtStart = 1;
    station.config.parkKCTwait = 1;
    station.config.parkAzimuth = 90;  // 15 s away at 6 degrees a second
    station.config.rotorStop = 0;
    for (bool keyed : {false, true}) {
        load({HandlerKind::Flip, HandlerKind::RotorOrbit});
        station.rotorSatelliteIndex = 2;
        std::int64_t startMs = fake.clock.milliseconds();
        // Only the second round gets a key, three seconds into a wait that would last 15.
        if (keyed) keys.keyAt(startMs + 3000, ' ');
        newCalls();
        forget();
        parkAtStart(station);
        V calls = newCalls();
        // The order is the flip call 7F, then FE, FD and 09, then the position 04, and only then
        // the first status read 00. Status reads go on during the wait, so just the first six
        // calls are compared.
        EXPECT_EQ(V(calls.begin(), calls.begin() + 6), (V{"7F", "FE", "FD", "09", "04", "00"})) << keyed;
        EXPECT_EQ(lastCall("04").in.dx, 90);
        EXPECT_EQ(station.rotorSatelliteIndex, -1);
        EXPECT_TRUE(shown("Parking Rotors, Azimuth 90, Elevation 0"));
        EXPECT_EQ(boxRow(8, 27), "\xDA" + std::string(24, '\xC4') + "\xBF");  // the box drawn in the wait
        std::int64_t waited = fake.clock.milliseconds() - startMs;
        if (keyed) {
            EXPECT_LT(waited, 4000);  // the key ended the wait; the rotor goes on turning
        } else {
            // The wait may run past the 15 seconds by less than one, which leaves room for the
            // interval between two status reads.
            EXPECT_GE(waited, 15000);
            EXPECT_LT(waited, 16000);
        }
    }
}

TEST_F(DriverSide, ParkingIsSkippedWithoutDriversAndStopsTrackingWhenAsked)
{
    station.config.parkKCTAtStart = 1;
    station.config.stopKCTAtStart = 1;
    parkAtStart(station);  // no drivers: no call at all
    EXPECT_TRUE(drivers.calls.empty());
    station.config.parkKCTAtStart = 0;
    load({HandlerKind::RotorOrbit});
    parkAtStart(station);
    // With parking switched off only the three tracking calls are left, each with 0 to stop it.
    EXPECT_EQ(functions(), (V{"09", "FE", "FD"}));
    for (const auto& call : drivers.calls) EXPECT_EQ(call.in.al(), 0);
}

class FlipChoice : public DriverSide {
protected:
    // A one-minute pass of the set over the azimuths the satellite passes then.
    void SetUp() override
    {
        load({HandlerKind::Flip, HandlerKind::RotorOrbit});
        const Config& config = station.config;
        orbit::Site site{config.siteLatitude, config.siteLongitude, config.siteElevation};
        orbit::SatelliteOrbit orbit(station.keps.sets[0], site);
        auto azimuthAt = [&](std::int32_t t) { return orbit.stateAt(console::dayNumberAt(t)).azimuth; };
        // The azimuths at the start and the end of the pass. The pass carries the name of sets[0],
        // so chooseFlip finds the same elements and follows the same path.
        first = azimuthAt(kStart + 60);
        last = azimuthAt(kStart + 120);
        station.list.passes = {testing::makePass("UO-22", kStart + 60, 60)};
    }
    double first = 0, last = 0;
};

TEST_F(FlipChoice, ByThePathCrossingTheRotorStop)
{
    // Both limits keep the midpoint used below meaningful. A sweep of a few degrees puts the
    // rounded midpoint well inside the path, and a difference under 180 rules out a path across
    // north, where the plain average would lie on the opposite side.
    ASSERT_GT(std::fabs(last - first), 4) << "the sample pass must sweep some azimuth";
    ASSERT_LT(std::fabs(last - first), 180);
    struct Case {
        int stop;
        int flip;
    };
    int inside = static_cast<int>(std::lround((first + last) / 2));
    // With a path from 100 to 120 degrees the stop would be 110, which needs a flip, and then 290,
    // which the path never reaches.
    for (Case c : {Case{inside, 1}, Case{(inside + 180) % 360, 0}}) {
        station.config.rotorStop = static_cast<std::int16_t>(c.stop);
        detectDrivers(station);
        forget();
        chooseFlip(station, 0, false);
        EXPECT_EQ(lastCall("7F").in.al(), c.flip) << c.stop;
        EXPECT_EQ(shown("Antennas will be flipped for this pass!"), c.flip == 1);
    }
}

// A rotorStop of -1 turns flipping off altogether: neither the choice by path nor the question to
// the operator leads to a driver call.
TEST_F(FlipChoice, NeverWithTheDefaultRotorStop)
{
    station.config.rotorStop = -1;
    detectDrivers(station);
    chooseFlip(station, 0, false);
    chooseFlip(station, 0, true);
    EXPECT_TRUE(drivers.calls.empty());
}

TEST_F(FlipChoice, ThePassWithoutAnElementSetGivesNoFlipValue)
{
    station.config.rotorStop = 0;
    // No set is called "RS-44", so there is no path to compare with the stop, and neither flip
    // value may be sent.
    station.list.passes = {testing::makePass("RS-44", kStart + 60, 60)};
    detectDrivers(station);
    chooseFlip(station, 0, false);
    EXPECT_EQ(std::count(functions().begin(), functions().end(), "7F"), 0);
}

TEST_F(FlipChoice, AskedTheOperatorKeepsTheStateOnAnyOtherKey)
{
    station.config.rotorStop = 0;
    detectDrivers(station);
    struct Case {
        char key;
        int sent;
        const char* prompt;
    };
    // The cases build on each other. The state starts unflipped, 'Y' sends 1, 'q' is neither yes
    // nor no and so sends the 1 again, and 'n' sends 0. Each prompt shows the state left by the
    // case before; the flipped one has two blanks where "not" would stand.
    for (Case c : {Case{'Y', 1, "Rotors are not currently flipped"}, Case{'q', 1, "Rotors are  currently flipped"},
                   Case{'n', 0, "Rotors are  currently flipped"}}) {
        keys.typeKey(c.key);
        forget();
        // The last argument makes the function ask the operator instead of following the path.
        chooseFlip(station, 0, true);
        EXPECT_EQ(lastCall("7F").in.al(), c.sent) << c.key;
        EXPECT_TRUE(shown(c.prompt)) << c.key;
    }
}

TEST_F(DriverSide, DetectionAfterAChildAndTheDisplaySwitch)
{
    EXPECT_FALSE(station.drivers.rotorDrv);
    load({HandlerKind::RotorOrbit});
    // Coming back from a child runs detection again, so drivers loaded in the meantime are known
    // without a restart.
    returnFromChild(station.runner);  // a shell may have loaded the drivers
    EXPECT_TRUE(station.drivers.orbitDrv);
    switchRotorDisplay(station, 0);
    EXPECT_TRUE(drivers.calls.empty());  // changeRdDisplay 0
    station.config.changeRdDisplay = 1;
    switchRotorDisplay(station, 0);
    switchRotorDisplay(station, 1);
    // Each switch is one 15h call with the function's second argument in al. The calls made while
    // changeRdDisplay was 0 left no trace, so these are the first two recorded.
    ASSERT_EQ(functions(), (V{"15", "15"}));
    EXPECT_EQ(drivers.calls[0].in.al(), 0);
    EXPECT_EQ(drivers.calls[1].in.al(), 1);
    EXPECT_EQ(drivers.calls[1].in.bx, 0x0301);
}

}  // namespace
}  // namespace quorvel::scheduler
