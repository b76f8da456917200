// Quorvel's side of the resident drivers on its vector: which of RotorDRV,
// OrbitDRV and FlipDRV are resident, the calls it makes to them (each only
// when its driver was resident at the last detection), the last answers the
// rotor box shows, and the one-second steering of the rotor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/drivers.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"

namespace quorvel::tracking {

// Presence bits as detection reports them.
enum DriverPresence : int { kRotorDrvResident = 1, kOrbitDrvResident = 2, kFlipDrvResident = 4 };

inline constexpr std::uint8_t kNoByteAnswer = 255;          // a byte-sized call to a driver not resident
inline constexpr int kNoAnswer = -1;                        // any other call to a driver not resident
inline constexpr std::uint16_t kRotorDisplayCode = 0x0301;  // BX of RotorDRV 15h
inline constexpr std::size_t kOrbitNameShown = 18;          // longest OrbitDRV name the box takes

// RotorDRV 03h in degrees; a pair outside the valid ranges reads 0 and 0.
struct ShownPositions {
    int currentAzimuth = 0, currentElevation = 0, targetAzimuth = 0, targetElevation = 0;
};

// What the last detection found and the drivers last answered.
struct DriverState {
    bool rotorDrv = false;
    bool orbitDrv = false;
    bool flipDrv = false;
    std::uint8_t rotorStatus = 0;   // RotorDRV 00h
    std::uint16_t orbitStatus = 0;  // OrbitDRV FFh, F9h (and FBh to FEh)
    ShownPositions positions{};     // kept while RotorDRV is away
    int presence() const;           // the DriverPresence bits
    bool any() const { return rotorDrv || orbitDrv || flipDrv; }
};

// The calls, by register, on one vector. rotorStop -1 (no rotor stop)
// means FlipDRV is never looked for. rotorSatelliteIndex is the program's
// own steering, which OrbitDRV's enables end.
class DriverCalls {
public:
    DriverCalls(platform::Drivers& drivers, int vector, int rotorStop, DriverState& state, int& rotorSatelliteIndex)
        : drivers_(drivers), vector_(vector), rotorStop_(rotorStop), state_(state), steered_(rotorSatelliteIndex)
    {
    }

    int detect();  // the presence bits, kept in the state
    const DriverState& state() const { return state_; }
    // Calls made through this object that got no answer (not in time, or
    // the drivers went away). An unanswered read keeps the last value and
    // returns kNoAnswer or kNoByteAnswer.
    int unanswered() const { return unanswered_; }
    void tryAgainNow() { drivers_.tryAgainNow(vector_); }

    // RotorDRV
    std::uint8_t readRotorStatus();                                  // 00h, kept
    void readShownPositions();                                       // 03h, kept
    void setRotorTarget(int azimuth, int elevation);                 // 04h, whole degrees
    void rotorFunction(std::uint8_t function, std::uint8_t al = 0);  // 05h, 09h, 0Ch
    void setRotorName(std::string_view text);                        // 0Bh
    void switchRotorDisplay(std::uint8_t al);                        // 15h with BX 0301h

    // FlipDRV
    std::uint8_t readFlip();  // 7Eh: 1 flipped, 0 not
    void setFlip(std::uint8_t value);

    // OrbitDRV
    int setOrbitTuning(std::uint8_t al);    // FDh, status kept and returned
    int setOrbitTracking(std::uint8_t al);  // FEh, status kept and returned
    void setOrbitTime(double dayNumber);    // FAh with the day number as a Modified Julian Date
    void loadOrbitElements(std::string_view text, const orbit::KepSet& set);  // FBh
    void loadOrbitSite(std::string_view mycall, const orbit::Site& site);     // FCh
    int readOrbitStatus();                                                    // FFh, kept
    // F9h: the status (kept) and OrbitDRV's own satellite name read from its
    // memory, at most kOrbitNameShown characters (its copy is never written).
    int readOrbitName(std::string& name);

    // RotorDRV 09h, OrbitDRV FEh, OrbitDRV FDh, in this order, each with value.
    void setDriverTracking(std::uint8_t value);

private:
    platform::DriverRegisters call(const platform::DriverRegisters& in, std::span<const std::uint8_t> block = {});
    bool answeredCall(const platform::DriverRegisters& in, platform::DriverRegisters& out,
                      std::span<const std::uint8_t> block = {});
    int orbitAnswer(const platform::DriverRegisters& in, std::span<const std::uint8_t> block = {});
    int orbitSwitch(std::uint8_t function, std::uint8_t al);
    bool findFlip();

    platform::Drivers& drivers_;
    int vector_;
    int rotorStop_;
    DriverState& state_;
    int& steered_;
    int unanswered_ = 0;
};

// The satellite text of a name or answer: its first blank-separated word
// when it begins with a space, else the whole of it.
std::string satelliteText(std::string_view text);

// Whole degrees for RotorDRV 04h: the value plus 0.5, truncated toward
// zero. A negative elevation goes as it comes (clamping is the driver's).
int rotorDegrees(double degrees);

// One position update: the satellite's place at the day number sent as
// RotorDRV's new target.
void steerRotor(DriverCalls& calls, const orbit::KepTable& table, int index, const orbit::Site& site, double dayNumber);

// The first set, in table order, whose whole name the text begins with
// (case-blind over the set name's length); -1 when none.
int findSetNamedAtStart(const orbit::KepTable& table, std::string_view text);

inline constexpr const char* kNoDataName = "NO DATA";

// The rotor box's content (drawn by the screens).
struct RotorBoxView {
    bool noData = false;  // a call of the reading went unanswered: no values, no marks
    char azimuthArrow = ' ', elevationArrow = ' ';
    char azimuthStop = ' ', elevationStop = ' ';  // "S" marks
    std::string flags = "        ";               // I A E F R T U D
    std::string name;                             // as shown, right-aligned by the drawing
    ShownPositions positions;
};
// Detection and the reads the box needs; false when no driver is resident.
// A read that is not answered gives a view with noData and nothing else.
bool readRotorBox(DriverCalls& calls, const orbit::KepTable& table, int rotorSatelliteIndex, RotorBoxView& view);

}  // namespace quorvel::tracking
