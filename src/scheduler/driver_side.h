// The resident tracking drivers as the scheduler uses them: detection, the
// rotor box, steering the rotor once a second, parking at start, the flip
// decision and OrbitDRV at a pass hand-over, and the operator's driver
// commands (keys a, r, n, l, o, u, f). The calls themselves are in
// tracking/resident_drivers.h.
#pragma once

#include <string_view>

#include "scheduler/station.h"
#include "tracking/resident_drivers.h"

namespace quorvel::scheduler {

// The calls on the station's vector (rotorInterrupt, with rotorStop).
tracking::DriverCalls driverCalls(Station& station);

// Detection; the presence bits. Kept in station.drivers.
int detectDrivers(Station& station);

// Detection, then the box with its top-left corner at column x, row y;
// nothing is drawn when no driver is resident, and a box drawn there before
// is cleared (once). A reading with an unanswered call shows "NO DATA".
void drawRotorBox(Station& station, int x = 1, int y = 20);

// One position update towards the satellite Quorvel steers (rotorSatelliteIndex).
void steerRotor(Station& station);

// OrbitDRV loaded with a satellite: name empty asks the operator. 1 loaded,
// 0 not (OrbitDRV not resident, or the operator gave up), kOrbitLoadFailed
// when a load was sent and did not complete even when tried again: every
// call is checked, and the error box says so.
inline constexpr int kOrbitLoadFailed = -1;
int loadOrbitDriver(Station& station, std::string_view name, int kctWaitMs);
// Steering by Quorvel itself: the set's index, or -1 (steer nothing). name
// empty asks the operator.
int trackWithRotorDriver(Station& station, std::string_view name);
// Command n: asks for an azimuth and an elevation and sends the rotor there.
void setRotorPosition(Station& station);
// The flip decision at a pass start: ask the operator (ask), else whether
// the pass's path crosses the rotor's stop.
void chooseFlip(Station& station, int passIndex, bool ask);
// Parking and stopping the drivers at start (startOfRun, when no pass is due).
void parkAtStart(Station& station);
// RotorDRV's display: 0 Quorvel's layout, 1 back to the driver's own
// (only with changeRdDisplay set).
void switchRotorDisplay(Station& station, int layout);

// The driver commands; each does nothing when its driver was not resident
// at the last detection. True when the main screen is to be redrawn.
bool driverKey(Station& station, int key);

}  // namespace quorvel::scheduler
