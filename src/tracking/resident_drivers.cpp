// Quorvel's side of the resident drivers; see resident_drivers.h.
#include "tracking/resident_drivers.h"

#include <algorithm>

#include "text/case_blind.h"
#include "text/command_words.h"
#include "tracking/driver_blocks.h"
#include "tracking/driver_chain.h"
#include "tracking/driver_headers.h"

namespace quorvel::tracking {

namespace {

using platform::driverCall;
using platform::DriverRegisters;

// Function numbers for driverCall(). Those up to 15h are sent only when rotorDrv is set, 7Eh and
// 7Fh only with flipDrv, and F9h to FFh only with orbitDrv.
constexpr std::uint8_t kRotorStatus = 0x00, kShownPositions = 0x03, kRotorTarget = 0x04, kRotorName = 0x0B,
                       kRotorDisplay = 0x15, kFlipRead = 0x7E, kFlipSet = 0x7F, kOrbitName = 0xF9, kOrbitTime = 0xFA,
                       kOrbitElements = 0xFB, kOrbitSite = 0xFC, kOrbitTuning = 0xFD, kOrbitTracking = 0xFE,
                       kOrbitStatus = 0xFF, kRotorTracking = 0x09;

// The number a 16-bit register holds as a signed value.
int signedWord(std::uint16_t word) { return static_cast<std::int16_t>(word); }
// The reverse of signedWord(): -5 travels as FFFBh and is read back as -5.
std::uint16_t word(int value) { return static_cast<std::uint16_t>(value); }

// A pair is shown only when its elevation lies in -90 to 269 and its azimuth in 0 to 359.
void validPair(int& azimuth, int& elevation)
{
    // One value out of range clears both, so azimuth 360 with elevation 45 becomes 0 and 0.
    if (elevation < -90 || elevation > 269 || azimuth < 0 || azimuth > 359) azimuth = elevation = 0;
}

}  // namespace

int DriverState::presence() const
{
    // One bit per driver, so 0 means that none was found.
    return (rotorDrv ? kRotorDrvResident : 0) | (orbitDrv ? kOrbitDrvResident : 0) | (flipDrv ? kFlipDrvResident : 0);
}

DriverRegisters DriverCalls::call(const DriverRegisters& in, std::span<const std::uint8_t> block)
{
    DriverRegisters out = drivers_.call(vector_, in, block);
    // answered() is asked right after the call it belongs to. The registers are returned either
    // way, so a caller that uses them needs answeredCall() or the count to know whether they are
    // an answer.
    if (!drivers_.answered()) ++unanswered_;
    return out;
}

bool DriverCalls::answeredCall(const DriverRegisters& in, DriverRegisters& out, std::span<const std::uint8_t> block)
{
    // Success is read from the count that call() raises. Note that out is overwritten even when
    // the result is false.
    int before = unanswered_;
    out = call(in, block);
    return unanswered_ == before;
}

bool DriverCalls::findFlip() { return walkRotorChain(drivers_, vector_).flipFound; }

// Has to run before the other calls, which do nothing while their driver's flag is false. It
// clears the flags first, so a driver that has gone is not taken as still there.
int DriverCalls::detect()
{
    state_.rotorDrv = state_.orbitDrv = state_.flipDrv = false;
    platform::FarAddress handler = drivers_.vectorAddress(vector_);
    if (!drivers_.answered()) ++unanswered_;
    // A vector of 0 has no handler to ask, and the flags stay false.
    if (handler != 0) {
        std::string signature = handlerSignature(drivers_, vector_, handler);
        std::string_view bytes(signature);
        state_.rotorDrv = bytes.substr(0, 8) == kRotorSignature;
        // Bytes 0 to 7 tell of the rotor driver and bytes 8 to 15 of the orbit driver, each tested
        // by itself. The size test comes first because substr(8, 8) throws on fewer than 8 bytes.
        state_.orbitDrv = bytes.size() >= 16 && bytes.substr(8, 8) == kRotorOrbitSignature.substr(8, 8);
        // The chain is not walked while rotorStop_ is -1, and flipDrv then stays false.
        state_.flipDrv = rotorStop_ != -1 && findFlip();
    }
    return state_.presence();
}

std::uint8_t DriverCalls::readRotorStatus()
{
    DriverRegisters out;
    // An absent driver gives kNoByteAnswer without a call, so it does not raise the count of
    // unanswered calls.
    if (!state_.rotorDrv || !answeredCall(driverCall(kRotorStatus), out)) return kNoByteAnswer;
    state_.rotorStatus = out.al();
    return state_.rotorStatus;
}

void DriverCalls::readShownPositions()
{
    DriverRegisters out;
    // Without an answer the positions read last are kept.
    if (!state_.rotorDrv || !answeredCall(driverCall(kShownPositions), out)) return;
    ShownPositions& p = state_.positions;
    // Elevation comes before azimuth in each pair: ax and bx hold the current position, cx and dx
    // the target.
    p.currentElevation = signedWord(out.ax);
    p.currentAzimuth = signedWord(out.bx);
    p.targetElevation = signedWord(out.cx);
    p.targetAzimuth = signedWord(out.dx);
    // The pairs are checked apart, so a bad target does not clear a good current position.
    validPair(p.currentAzimuth, p.currentElevation);
    validPair(p.targetAzimuth, p.targetElevation);
}

void DriverCalls::setRotorTarget(int azimuth, int elevation)
{
    if (!state_.rotorDrv) return;
    DriverRegisters in = driverCall(kRotorTarget);
    // The same registers as the target in readShownPositions(): azimuth in dx, elevation in cx.
    in.dx = word(azimuth);
    in.cx = word(elevation);
    call(in);
}

void DriverCalls::rotorFunction(std::uint8_t function, std::uint8_t al)
{
    if (state_.rotorDrv) call(driverCall(function, al));
}

void DriverCalls::setRotorName(std::string_view text)
{
    // The block is a temporary that lives until the call has returned, so its bytes must not be
    // kept beyond that.
    if (state_.rotorDrv) call(driverCall(kRotorName), makeRotorNameBlock(text).bytes);
}

void DriverCalls::switchRotorDisplay(std::uint8_t al)
{
    if (!state_.rotorDrv) return;
    DriverRegisters in = driverCall(kRotorDisplay, al);
    in.bx = kRotorDisplayCode;
    call(in);
}

std::uint8_t DriverCalls::readFlip()
{
    DriverRegisters out;
    if (!state_.flipDrv || !answeredCall(driverCall(kFlipRead), out)) return kNoByteAnswer;
    // Only bit 0 is the flip state; the other bits are masked off so that callers can compare with
    // 1.
    return out.al() & 1;
}

void DriverCalls::setFlip(std::uint8_t value)
{
    if (state_.flipDrv) call(driverCall(kFlipSet, value));
}

int DriverCalls::orbitSwitch(std::uint8_t function, std::uint8_t al)
{
    if (!state_.orbitDrv) return kNoAnswer;
    // Reset before the call, and so also when the call is not answered.
    steered_ = -1;
    return orbitAnswer(driverCall(function, al));
}

// An OrbitDRV answer: its status, kept; kNoAnswer (and the last status
// kept) when the call was not answered.
int DriverCalls::orbitAnswer(const DriverRegisters& in, std::span<const std::uint8_t> block)
{
    DriverRegisters out;
    if (!answeredCall(in, out, block)) return kNoAnswer;
    state_.orbitStatus = out.ax;
    return state_.orbitStatus;
}

int DriverCalls::setOrbitTuning(std::uint8_t al) { return orbitSwitch(kOrbitTuning, al); }
int DriverCalls::setOrbitTracking(std::uint8_t al) { return orbitSwitch(kOrbitTracking, al); }

void DriverCalls::setOrbitTime(double dayNumber)
{
    // Adds the offset that OrbitDriver::tick() takes off again. It uses call() and not
    // orbitAnswer() because OrbitDriver returns no status for this function: ax comes back as sent
    // and would spoil orbitStatus.
    if (state_.orbitDrv) call(driverCall(kOrbitTime), makeModifiedJulianBlock(dayNumber + kMjdOffset).bytes);
}

void DriverCalls::loadOrbitElements(std::string_view text, const orbit::KepSet& set)
{
    // The answer is the driver's new status. It is kept in state_, which is how a caller can see
    // whether the elements were accepted.
    if (state_.orbitDrv) orbitAnswer(driverCall(kOrbitElements), makeOrbitElementBlock(text, set).bytes);
}

void DriverCalls::loadOrbitSite(std::string_view mycall, const orbit::Site& site)
{
    if (state_.orbitDrv) orbitAnswer(driverCall(kOrbitSite), makeOrbitSiteBlock(mycall, site).bytes);
}

int DriverCalls::readOrbitStatus()
{
    if (!state_.orbitDrv) return kNoAnswer;
    return orbitAnswer(driverCall(kOrbitStatus));
}

// Works in two steps: the call gives the status and the address of the name, then the name is read
// from the driver's memory. If the second step fails, the name is empty and the result is
// kNoAnswer, but the new status has already been stored.
int DriverCalls::readOrbitName(std::string& name)
{
    name.clear();
    DriverRegisters out;
    if (!state_.orbitDrv || !answeredCall(driverCall(kOrbitName), out)) return kNoAnswer;
    state_.orbitStatus = out.ax;
    std::string bytes = drivers_.readMemory(vector_, platform::farAddress(out.di, out.dx), kOrbitNameShown);
    if (!drivers_.answered()) {
        ++unanswered_;
        return kNoAnswer;
    }
    // Cuts at the first zero byte. When there is none, find() gives npos and the smaller value,
    // kOrbitNameShown, applies.
    name = bytes.substr(0, std::min(bytes.find('\0'), kOrbitNameShown));
    return state_.orbitStatus;
}

void DriverCalls::setDriverTracking(std::uint8_t value)
{
    // Each of the three skips itself when its driver is absent, so this works with either driver
    // alone. One value switches them together, and OrbitDriver takes any value but 0 as on.
    rotorFunction(kRotorTracking, value);
    setOrbitTracking(value);
    setOrbitTuning(value);
}

std::string satelliteText(std::string_view text)
{
    // A leading space means that only the first word is the name; other text is kept whole, with
    // its inner spaces.
    if (!text.empty() && text.front() == ' ') return std::string(platform::firstWord(text));
    return std::string(text);
}

// Adds 0.5 and truncates toward zero, as the drivers have always been sent
// their angles (a negative elevation is not rounded away from zero).
int rotorDegrees(double degrees)
{
    // 12.5 gives 13, but -10.7 becomes -10.2 and then -10. The angle must be finite and fit an
    // int, since the cast is undefined otherwise.
    return static_cast<int>(degrees + 0.5);  // NOLINT(bugprone-incorrect-roundings): the drivers' own rounding
}

void steerRotor(DriverCalls& calls, const orbit::KepTable& table, int index, const orbit::Site& site, double dayNumber)
{
    // An index outside the table, such as -1 for no satellite, leaves the rotor's target as it is.
    if (index < 0 || index >= table.count) return;
    const orbit::KepSet& set = table.sets[static_cast<std::size_t>(index)];
    if (!orbit::orbitUsable(set)) return;
    orbit::SatState state = orbit::SatelliteOrbit(set, site).stateAt(dayNumber);
    // Keeps values that are not finite away from the cast in rotorDegrees().
    if (!orbit::stateFinite(state)) return;
    calls.setRotorTarget(rotorDegrees(state.azimuth), rotorDegrees(state.elevation));
}

// The text must begin with the whole name, and the first match in table order wins: with "AO-7"
// before "AO-73", the text "AO-73" finds "AO-7". Gives -1 when nothing matches.
int findSetNamedAtStart(const orbit::KepTable& table, std::string_view text)
{
    for (int i = 0; i < table.count; ++i)
        if (text::startsWithIgnoringCase(text, table.sets[static_cast<std::size_t>(i)].name)) return i;
    return -1;
}

namespace {

// RotorDRV's part of the box: arrows, "S" marks, flags R and I, and the
// satellite Quorvel steers (flag D).
void rotorMarks(std::uint8_t status, RotorBoxView& view)
{
    // One bit says whether there is an arrow and the bit below it which one. Status 0Bh has bits 2
    // and 1, giving azimuth arrow 26, and bit 8 without 4, giving elevation arrow 25.
    if (status & 2) view.azimuthArrow = (status & 1) ? 26 : 27;
    if (status & 8) view.elevationArrow = (status & 4) ? 24 : 25;
    if (status & 16) view.azimuthStop = 'S';
    if (status & 32) view.elevationStop = 'S';
    // This bit works the other way round: the flag shows while it is clear, so a status of 0 shows
    // "R".
    if (!(status & 64)) view.flags[4] = 'R';
    if (status & 128) view.flags[0] = 'I';
}

void orbitMarks(DriverCalls& calls, int rotorSatelliteIndex, RotorBoxView& view)
{
    int status = calls.readOrbitStatus();
    if (status & 1) view.flags[1] = 'A';
    if (status & 2) view.flags[2] = 'E';
    // The two disabled bits are shown reversed, the two missing bits as they are: status 8 shows
    // "T" alone. A status of kNoAnswer may set odd flags here, but readRotorBox() then discards
    // the view.
    if (!(status & 4)) view.flags[5] = 'T';
    if (!(status & 8)) view.flags[6] = 'U';
    std::string own;
    int held = calls.readOrbitName(own);
    // A satellite that Quorvel steers keeps its own name in the box. Otherwise the driver's name
    // is shown, unless bit 1 or 2 says that elements, site or time are missing.
    if (rotorSatelliteIndex >= 0) return;
    // OrbitDRV's copy is read as it is, cut to kOrbitNameShown, and never written.
    view.name = (held & 3) ? std::string(kNoDataName) : satelliteText(own);
}

}  // namespace

bool readRotorBox(DriverCalls& calls, const orbit::KepTable& table, int rotorSatelliteIndex, RotorBoxView& view)
{
    view = RotorBoxView{};
    // Looks for the drivers on every reading, so one loaded or removed since the last is noticed.
    if (calls.detect() == 0) return false;
    const DriverState& state = calls.state();
    // Taken after detect(), so that the test at the end covers just the calls that fill the box.
    int unansweredBefore = calls.unanswered();
    if (state.rotorDrv) {
        rotorMarks(calls.readRotorStatus(), view);
        if (rotorSatelliteIndex >= 0 && rotorSatelliteIndex < table.count) {
            view.name = table.sets[static_cast<std::size_t>(rotorSatelliteIndex)].name;
            view.flags[7] = 'D';
        }
    }
    if (state.orbitDrv) orbitMarks(calls, rotorSatelliteIndex, view);
    // An absent flip driver leaves the flag empty and does not count as an unanswered call.
    if (calls.readFlip() == 1) view.flags[3] = 'F';
    constexpr std::size_t kNameColumns = 9;
    // Keeps the end of a long name, where similar names tend to differ: "SATELLITE-12" becomes
    // "ELLITE-12".
    if (view.name.size() > kNameColumns) view.name = view.name.substr(view.name.size() - kNameColumns);
    calls.readShownPositions();
    // Copied after readShownPositions() has refreshed them.
    view.positions = state.positions;
    // A reading with a call that was not answered is no reading: shown as
    // such, never as the zeros and flags of registers that came back as sent.
    if (calls.unanswered() != unansweredBefore) {
        // Starts again from an empty view, dropping the marks already made. The result is still
        // true, since a driver is there; noData tells the two cases apart.
        view = RotorBoxView{};
        view.noData = true;
        view.name = kNoDataName;
    }
    return true;
}

}  // namespace quorvel::tracking
