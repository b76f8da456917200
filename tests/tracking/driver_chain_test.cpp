// The driver chain as a caller sees it through the fake drivers: headers and
// signatures in memory, every RotorDRV, OrbitDRV and FlipDRV function, the
// rotor's slew, its limits and the flip mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "orbit/day_number.h"
#include "support/fake_drivers.h"
#include "tracking/driver_blocks.h"

namespace quorvel::tracking {
namespace {

using platform::driverCall;
using platform::DriverRegisters;
using testing::FakeClock;
using testing::FakeDriverOptions;
using testing::FakeDrivers;

// All tests load their handlers on this one vector, and the helpers below read and call through
// it.
constexpr int kVector = 0x63;

// A far address has its segment in the high 16 bits and its offset in the low 16. Only the offset
// is added to and it wraps within the segment: 0x1234FFFA plus 10 gives 0x12340004, with no carry
// into the segment.
platform::FarAddress offsetBy(platform::FarAddress address, std::uint16_t offset)
{
    return (address & 0xFFFF0000u) | ((address + offset) & 0xFFFFu);
}

// The signature starts 10 bytes into a handler's header and is read as 16 bytes, zeros included.
std::string signatureAt(FakeDrivers& drivers, platform::FarAddress handler)
{
    return drivers.readMemory(kVector, offsetBy(handler, 10), 16);
}

// Follows one link of the chain. Bytes 4 to 7 of the header hold the address of the handler below,
// offset word first and low byte first: 34 12 78 56 in hex gives 0x56781234. The result is 0 at
// the bottom of the chain.
platform::FarAddress previousOf(FakeDrivers& drivers, platform::FarAddress handler)
{
    std::string bytes = drivers.readMemory(kVector, offsetBy(handler, 4), 4);
    // The step through uint8_t matters where char is signed: a byte 0xF0 would otherwise widen to
    // 0xFFFFFFF0 and spoil the other bytes when they are combined.
    auto byte = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]));
    };
    std::uint32_t offset = byte(0) | byte(1) << 8, segment = byte(2) | byte(3) << 8;
    return segment << 16 | offset;
}

// dx comes before cx because a target call (0x04) takes the azimuth in dx and the elevation in cx,
// so tests can write azimuth, elevation in that order.
DriverRegisters call(FakeDrivers& drivers, std::uint8_t ah, std::uint8_t al = 0, std::uint16_t dx = 0,
                     std::uint16_t cx = 0)
{
    DriverRegisters in = driverCall(ah, al);
    in.dx = dx;
    in.cx = cx;
    return drivers.call(kVector, in);
}

// The registers are read as signed 16-bit numbers, so that an elevation below the horizon comes
// out negative: 0xFFFC is -4, not 65532.
RotorPositions positions(FakeDrivers& drivers)
{
    DriverRegisters out = call(drivers, 0x03);
    return {static_cast<std::int16_t>(out.bx), static_cast<std::int16_t>(out.ax), static_cast<std::int16_t>(out.dx),
            static_cast<std::int16_t>(out.cx)};
}

TEST(DriverChain, HeadersLinkTheHandlersFromTheVectorDown)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    EXPECT_EQ(drivers.vectorAddress(kVector), 0u);
    // Handlers are loaded from first to last, each one on top of those before, so the vector ends
    // up pointing at the last in the list.
    drivers.load(kVector, {HandlerKind::RotorOrbit, HandlerKind::Flip, HandlerKind::Rotor});

    platform::FarAddress top = drivers.vectorAddress(kVector);
    ASSERT_NE(top, 0u);
    EXPECT_EQ(signatureAt(drivers, top).substr(0, 8), "RotorDRV");
    EXPECT_EQ(signatureAt(drivers, top).substr(8), std::string(8, '\0'));
    platform::FarAddress middle = previousOf(drivers, top);
    EXPECT_EQ(signatureAt(drivers, middle), "RotorDRV+FlipDRV");
    platform::FarAddress bottom = previousOf(drivers, middle);
    // "RotorDRV+OrbitDRV" has 17 characters and the field 16, so the final V is cut off. The plain
    // signature at the top is filled up with eight zeros instead.
    EXPECT_EQ(signatureAt(drivers, bottom), "RotorDRV+OrbitDR");
    EXPECT_EQ(previousOf(drivers, bottom), 0u);
    EXPECT_EQ(drivers.readMemory(kVector, 0, 16), std::string(16, '\0'));
    // 80 bytes from offset 10, as a detection copies them, read past the header as zeros.
    EXPECT_EQ(drivers.readMemory(kVector, offsetBy(top, 10), 80).size(), 80u);
}

TEST(DriverChain, FunctionsNoHandlerOwnsComeBackUnchanged)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    DriverRegisters in = driverCall(0x7E);
    in.bx = 0x1234;
    EXPECT_EQ(drivers.call(kVector, in).ax, in.ax);  // empty vector
    drivers.load(kVector, {HandlerKind::Rotor});
    DriverRegisters out = drivers.call(kVector, in);
    EXPECT_EQ(out.ax, in.ax);
    EXPECT_EQ(out.bx, 0x1234);
    // The call came in with al 0, so ax is still 0xFF00 when no handler has answered.
    EXPECT_EQ(call(drivers, 0xFF).ax, 0xFF00);  // no OrbitDRV in a plain RotorDRV
}

TEST(DriverChain, FunctionsPassDownToTheHandlerThatOwnsThem)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    // FlipDRV above OrbitDRV: the top signature hides OrbitDRV from a
    // detection, yet its functions still reach it through the chain.
    drivers.load(kVector, {HandlerKind::RotorOrbit, HandlerKind::Flip});
    EXPECT_EQ(signatureAt(drivers, drivers.vectorAddress(kVector)), "RotorDRV+FlipDRV");
    EXPECT_EQ(call(drivers, 0xFF).ax, kNoElementSet | kNoSiteOrTime | kTrackingDisabled | kTuningDisabled);
    // Switching tracking on with 0xFE clears only its own flag, and 0xFD does the same for tuning.
    // The missing element set and the missing site or time are still reported, and neither stops
    // the switches from being accepted.
    EXPECT_EQ(call(drivers, 0xFE, 1).ax, kNoElementSet | kNoSiteOrTime | kTuningDisabled);
    EXPECT_EQ(call(drivers, 0xFD, 1).ax, kNoElementSet | kNoSiteOrTime);
    call(drivers, 0x7F, 1);
    EXPECT_EQ(call(drivers, 0x7E).al(), 1);
    // FlipDRV below: same answers.
    drivers.load(kVector, {HandlerKind::Flip, HandlerKind::RotorOrbit});
    // The flip switched on in the first chain must not carry over to the handlers loaded now.
    EXPECT_EQ(call(drivers, 0x7E).al(), 0);
    call(drivers, 0x7F, 1);
    EXPECT_EQ(call(drivers, 0x7E).al(), 1);
    call(drivers, 0x7F, 0);
    EXPECT_EQ(call(drivers, 0x7E).al(), 0);
}

TEST(RotorDriver, StatusByteFollowsTrackingAndMotion)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    drivers.load(kVector, {HandlerKind::Rotor});
    EXPECT_EQ(call(drivers, 0x00).al(), kRotorAnswers | kTrackingInhibited);
    call(drivers, 0x04, 0, 120, 45);  // disabled: taken as the target, not driven
    EXPECT_EQ(call(drivers, 0x00).al(), kRotorAnswers | kTrackingInhibited);
    EXPECT_EQ(positions(drivers).targetAzimuth, 120);
    // Enabling sets the rotor off towards the target it had already accepted, from 0 up to 120 and
    // 45, hence the bits for increasing and up.
    call(drivers, 0x09, 1);
    EXPECT_EQ(call(drivers, 0x00).al(),
              kRotorAnswers | kAzimuthMoving | kAzimuthIncreasing | kElevationMoving | kElevationUp);
    clock.advanceMs(60000);
    EXPECT_EQ(call(drivers, 0x00).al(), kRotorAnswers);
    // Both axes now go back, 120 to 100 and 45 to 10, so they show as moving without the
    // increasing and up bits.
    call(drivers, 0x04, 0, 100, 10);
    EXPECT_EQ(call(drivers, 0x00).al(), kRotorAnswers | kAzimuthMoving | kElevationMoving);
    call(drivers, 0x09, 0);  // stops where it is
    EXPECT_EQ(call(drivers, 0x00).al(), kRotorAnswers | kTrackingInhibited);
}

TEST(RotorDriver, SimulatedRotorTurnsAtItsSlewRate)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    FakeDriverOptions options;
    options.azimuthRate = 6;
    options.elevationRate = 3;
    drivers.load(kVector, {HandlerKind::Rotor}, options);
    call(drivers, 0x09, 1);
    call(drivers, 0x04, 0, 120, 45);
    struct Sample {
        int seconds, azimuth, elevation;
    };
    // At 6 degrees a second the azimuth needs 20 s for 120 degrees; at 3 the elevation is at 45
    // after 15 s and waits there. The times count from the fake clock's start, where the rotor
    // stands at 0, 0.
    for (Sample sample :
         {Sample{5, 30, 15}, Sample{10, 60, 30}, Sample{15, 90, 45}, Sample{20, 120, 45}, Sample{30, 120, 45}}) {
        // The clock is set without a tick, so asking for the positions is enough to bring the
        // simulated rotor up to date.
        clock.set(1700000000 + sample.seconds);
        RotorPositions now = positions(drivers);
        EXPECT_EQ(now.currentAzimuth, sample.azimuth) << sample.seconds;
        EXPECT_EQ(now.currentElevation, sample.elevation) << sample.seconds;
        EXPECT_EQ(now.targetAzimuth, 120);
        EXPECT_EQ(now.targetElevation, 45);
    }
}

TEST(RotorDriver, TargetsOutsideTheLimitsAreHeldAtThem)
{
    struct Case {
        RotorLimits limits;
        int azimuth, elevation;
        int heldAzimuth, heldElevation;
        std::uint8_t held;
    };
    RotorLimits plain, stops{10, 350, 5, 85};
    // A target outside the limits is moved to the nearer stop and its axis flagged, while the
    // other axis is left as it was. The last case depends on the sign: 0xFFFF is -1 and so 359
    // degrees, held at 350. Taken as 65535 it would turn into 15 degrees, which lies inside the
    // stops.
    for (Case c : {Case{plain, 120, -5, 120, 0, kElevationAtLimit},  // satellite under the horizon
                   Case{plain, 120, 95, 120, 90, kElevationAtLimit}, Case{plain, 360, 10, 0, 10, 0},  // 360 is north
                   Case{stops, 5, 40, 10, 40, kAzimuthAtLimit}, Case{stops, 355, 40, 350, 40, kAzimuthAtLimit},
                   Case{stops, 200, 2, 200, 5, kElevationAtLimit},
                   Case{stops, 0xFFFF, 40, 350, 40, kAzimuthAtLimit}}) {  // -1 as a 16-bit register
        FakeClock clock;
        FakeDrivers drivers(clock);
        FakeDriverOptions options;
        options.limits = c.limits;
        // At this rate the single second below covers the longest move, so the positions read
        // afterwards are where the rotor is held and not a point on the way.
        options.azimuthRate = options.elevationRate = 1000;
        drivers.load(kVector, {HandlerKind::Rotor}, options);
        call(drivers, 0x09, 1);
        call(drivers, 0x04, 0, static_cast<std::uint16_t>(c.azimuth), static_cast<std::uint16_t>(c.elevation));
        clock.advanceMs(1000);
        RotorPositions now = positions(drivers);
        EXPECT_EQ(now.currentAzimuth, c.heldAzimuth) << c.azimuth << " " << c.elevation;
        EXPECT_EQ(now.currentElevation, c.heldElevation) << c.azimuth << " " << c.elevation;
        EXPECT_EQ(call(drivers, 0x00).al() & (kAzimuthAtLimit | kElevationAtLimit), c.held);
        // The log must end in a "held at" line exactly when a limit was hit, so accepted targets
        // may not write one.
        EXPECT_EQ(!drivers.log.empty() && drivers.log.back().find("held at") != std::string::npos, c.held != 0);
    }
}

TEST(RotorDriver, ASatelliteUnderTheHorizonIsLoggedOncePerStretch)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    drivers.load(kVector, {HandlerKind::Rotor});
    call(drivers, 0x09, 1);
    auto holds = [&] {
        return std::count_if(drivers.log.begin(), drivers.log.end(),
                             [](const std::string& line) { return line.find("held at") != std::string::npos; });
    };
    // The azimuth changes with every call while the elevation stays 10 degrees too low, so a new
    // target alone must not bring a new line.
    for (int second = 0; second < 5; ++second)
        call(drivers, 0x04, 0, static_cast<std::uint16_t>(100 + second), static_cast<std::uint16_t>(-10));
    EXPECT_EQ(holds(), 1);
    call(drivers, 0x04, 0, 110, 5);  // risen
    // The target in range in between ended the first stretch. Going past the upper limit therefore
    // starts a new one and is logged again.
    call(drivers, 0x04, 0, 110, 95);
    EXPECT_EQ(holds(), 2);
}

TEST(FlipDriver, FlippedTargetsDriveTheRotorOverTheZenith)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    FakeDriverOptions options;
    // A flipped rotor works between 90 and 180 degrees of elevation, so the usual limit would hold
    // it at the zenith.
    options.limits.elevationMax = 180;
    options.azimuthRate = options.elevationRate = 1000;
    drivers.load(kVector, {HandlerKind::Rotor, HandlerKind::Flip}, options);
    call(drivers, 0x09, 1);
    call(drivers, 0x04, 0, 30, 20);
    // The flip comes after the target, so the target already taken has to be turned over as well.
    call(drivers, 0x7F, 1);
    clock.advanceMs(1000);
    drivers.tick();
    // Read from the rotor itself, beneath the flip handler. Azimuth 30 turns by 180 to 210 and
    // elevation 20 becomes 180 - 20 = 160, both pointing at the same spot in the sky.
    RotorReading mechanics = drivers.rotor(kVector)->reading();
    EXPECT_DOUBLE_EQ(mechanics.azimuth, 210);
    EXPECT_DOUBLE_EQ(mechanics.elevation, 160);
    RotorPositions sky = positions(drivers);  // reported as the sky sees them
    EXPECT_EQ(sky.currentAzimuth, 30);
    EXPECT_EQ(sky.currentElevation, 20);
    EXPECT_EQ(sky.targetAzimuth, 30);
    EXPECT_EQ(sky.targetElevation, 20);
    // Below the horizon, flipped: held at the far stop, which is the horizon behind.
    call(drivers, 0x04, 0, 250, static_cast<std::uint16_t>(-4));
    clock.advanceMs(1000);
    // Elevation -4 flips to 184, beyond the limit of 180. Held there it reads as 180 - 180 = 0 for
    // the caller.
    EXPECT_EQ(positions(drivers).currentElevation, 0);
    EXPECT_EQ(positions(drivers).currentAzimuth, 250);
    // The sky falls while the mechanics rise.
    call(drivers, 0x04, 0, 250, 80);
    // The motion bits speak for the sky: its elevation goes up from 0 to 80 while the mechanics
    // come down from 180 to 100.
    EXPECT_EQ(call(drivers, 0x00).al() & (kElevationMoving | kElevationUp), kElevationMoving | kElevationUp);
}

// The elements shared by the tracking and tuning tests. The epoch is in the form year and day of
// year, here noon of day 349. The name differs from the "AO" sent in the blocks, so a test can
// tell which one the driver gives back.
orbit::KepSet testSet()
{
    orbit::KepSet set;
    set.name = "ao-7";
    set.catalogNumber = "07530";
    set.epoch = 26349.5;
    set.inclination = 101.9895;
    set.raan = 40.0;
    set.eccentricity = 0.0012355;
    set.argPerigee = 200.0;
    set.meanAnomaly = 160.0;
    set.meanMotion = 12.53683294;
    set.decayRate = -3.2e-7;
    return set;
}

TEST(OrbitDriver, TracksAndTunesOnceASecondFromItsBlocks)
{
    FakeClock clock(1700000000);
    FakeDrivers drivers(clock);
    FakeDriverOptions options;
    options.radio.downlinkHz = 145800000;
    options.radio.uplinkHz = 435100000;
    options.azimuthRate = options.elevationRate = 1000;
    // With the lower limit at -90 no target is held, so the computed elevation can be compared
    // wherever the satellite happens to stand.
    options.limits.elevationMin = -90;
    drivers.load(kVector, {HandlerKind::RotorOrbit}, options);
    orbit::KepSet set = testSet();
    orbit::Site site{52.0, 5.0, 1500};
    double now = orbit::epochDayNumber(set.epoch) + 0.25;  // a day number

    // Each answer shows which flags are left. The element set clears its own flag at once, but a
    // site alone does not clear kNoSiteOrTime; that takes the time block as well.
    EXPECT_EQ(drivers.call(kVector, driverCall(0xFB), makeOrbitElementBlock("AO", set)).ax,
              kNoSiteOrTime | kTrackingDisabled | kTuningDisabled);
    EXPECT_EQ(drivers.call(kVector, driverCall(0xFC), makeOrbitSiteBlock("PA0ABCDEFGH", site)).ax,
              kNoSiteOrTime | kTrackingDisabled | kTuningDisabled);
    drivers.call(kVector, driverCall(0xFA), makeModifiedJulianBlock(now + kMjdOffset));
    EXPECT_EQ(call(drivers, 0xFF).ax, kTrackingDisabled | kTuningDisabled);

    DriverRegisters named = call(drivers, 0xF9);
    // 0xF9 answers with the address of the name in di and dx. Twenty bytes are read from there,
    // and c_str() then ends the text at its first zero.
    std::string name = drivers.readMemory(kVector, platform::farAddress(named.di, named.dx), 20);
    EXPECT_EQ(std::string(name.c_str()), "AO");  // the name as entered, not the set's

    call(drivers, 0x09, 1);
    call(drivers, 0xFE, 1);
    call(drivers, 0xFD, 1);
    clock.advanceMs(1000);
    drivers.tick();
    orbit::Site heard = site;
    // The driver's time runs on with the clock, so after 1000 ms it aims for one second, 1/86400
    // of a day, past the time it was given.
    orbit::SatState state = orbit::SatelliteOrbit(set, heard).stateAt(now + 1.0 / 86400);
    RotorPositions aimed = positions(drivers);
    // Rounding can turn 359.6 into 360, which the driver reports as 0; the remainder brings the
    // expected value into the same range.
    EXPECT_EQ(aimed.targetAzimuth, std::lround(state.azimuth) % 360);
    EXPECT_EQ(aimed.targetElevation, std::lround(state.elevation));
    ASSERT_FALSE(drivers.radio(kVector).settings.empty());
    auto tuned = drivers.radio(kVector).settings.back();
    // A growing distance lowers what is received and calls for a higher transmit frequency, so the
    // signs are opposite. With a rangeRate of 0.00001 of the speed of light the downlink drops by
    // 1458 Hz and the uplink rises by 4351 Hz.
    EXPECT_NEAR(static_cast<double>(tuned.downlinkHz), 145800000.0 * (1 - state.rangeRate / orbit::kSpeedOfLight), 2);
    EXPECT_NEAR(static_cast<double>(tuned.uplinkHz), 435100000.0 * (1 + state.rangeRate / orbit::kSpeedOfLight), 2);
    std::size_t settings = drivers.radio(kVector).settings.size();
    drivers.tick();  // the same second again: nothing new
    EXPECT_EQ(drivers.radio(kVector).settings.size(), settings);
}

// Three minutes of tuning, a setting every second: a "tuned" line for the
// first, then one when a minute has passed or the downlink moved more than
// kTunedLogStepHz since the last line, never more.
TEST(OrbitDriver, TuningIsLoggedOnceAMinuteOrOnALargeChange)
{
    FakeClock clock(1700000000);
    FakeDrivers drivers(clock);
    FakeDriverOptions options;
    options.radio.downlinkHz = 435800000;
    drivers.load(kVector, {HandlerKind::RotorOrbit}, options);
    orbit::KepSet set = testSet();
    double now = orbit::epochDayNumber(set.epoch) + 0.25;
    drivers.call(kVector, driverCall(0xFB), makeOrbitElementBlock("AO", set));
    drivers.call(kVector, driverCall(0xFC), makeOrbitSiteBlock("PA0ABC", orbit::Site{52.0, 5.0, 0}));
    drivers.call(kVector, driverCall(0xFA), makeModifiedJulianBlock(now + kMjdOffset));
    // Only tuning is switched on, as it must work without tracking. The log is then emptied so
    // that lines from the set-up are not counted.
    call(drivers, 0xFD, 1);
    drivers.log.clear();
    for (int second = 0; second < 180; ++second) {
        clock.advanceMs(1000);
        drivers.tick();
    }
    const auto& settings = drivers.radio(kVector).settings;
    ASSERT_GE(settings.size(), 120u);
    std::vector<std::pair<long long, long long>> lines;  // second, downlink
    for (const std::string& line : drivers.log) {
        long long second = 0, hz = 0;
        // sscanf returns 2 only when both numbers were read, so lines of another form are passed
        // over.
        if (std::sscanf(line.c_str(), "OrbitDRV tuned for second %lld: downlink %lld", &second, &hz) == 2)
            lines.emplace_back(second, hz);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 20u);
    EXPECT_EQ(lines.front().second, settings.front().downlinkHz);
    // Compares each line with the one logged before it, not with the last setting, so that slow
    // drift adds up until it passes the step.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        bool minute = lines[i].first - lines[i - 1].first >= 60;
        bool moved = std::llabs(lines[i].second - lines[i - 1].second) > kTunedLogStepHz;
        EXPECT_TRUE(minute || moved) << lines[i].first;
    }
    // Nothing left unsaid for long: a line at least once a minute.
    EXPECT_GE(lines.size(), 3u);
}

TEST(OrbitDriver, ShortOrJunkBlocksLeaveItsStateAlone)
{
    FakeClock clock;
    FakeDrivers drivers(clock);
    drivers.load(kVector, {HandlerKind::RotorOrbit});
    // Ten bytes are too few for any of the blocks and the time block below is empty. None of them
    // may clear a flag.
    std::vector<std::uint8_t> shortBlock(10, 0xFF);
    drivers.call(kVector, driverCall(0xFB), shortBlock);
    drivers.call(kVector, driverCall(0xFC), shortBlock);
    drivers.call(kVector, driverCall(0xFA), std::span<const std::uint8_t>());
    EXPECT_EQ(call(drivers, 0xFF).ax, kNoElementSet | kNoSiteOrTime | kTrackingDisabled | kTuningDisabled);
    platform::OrbitElementBlock junk;
    // With all bits set an IEEE floating-point number is NaN, so this block has the right length
    // and is refused for its contents.
    junk.bytes.fill(0xFF);  // NaN elements
    EXPECT_EQ(drivers.call(kVector, driverCall(0xFB), junk).ax & kNoElementSet, kNoElementSet);
}

}  // namespace
}  // namespace quorvel::tracking
