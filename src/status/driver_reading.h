// The rotor and radio as the tracking drivers report them, read through the
// same driver calls as Quorvel's rotor box: positions, the flags that tell
// the links' and the switches' states, and OrbitDRV's satellite. Only
// reading calls are made; nothing is steered, switched or loaded.
#pragma once

#include <string>

#include "host/drivers.h"
#include "orbit/kep_set.h"
#include "tracking/resident_drivers.h"

namespace quorvel::status {

struct DriverReading {
    bool resident = false;  // any driver answered on the vector
    tracking::DriverState state;
    tracking::RotorBoxView box;
    std::string orbitSatellite;  // OrbitDRV's own name, whole; empty without one
};

DriverReading readDrivers(platform::Drivers& drivers, int vector, int rotorStop, const orbit::KepTable& table);

}  // namespace quorvel::status
