// Reading the drivers; see driver_reading.h.
#include "status/driver_reading.h"

namespace quorvel::status {

DriverReading readDrivers(platform::Drivers& drivers, int vector, int rotorStop, const orbit::KepTable& table)
{
    DriverReading reading;
    int notSteered = -1;
    tracking::DriverCalls calls(drivers, vector, rotorStop, reading.state, notSteered);
    // This call must come before the test of reading.state below, since calls works on that state.
    // notSteered is needed only for this exchange and is not part of the result.
    reading.resident = tracking::readRotorBox(calls, table, notSteered, reading.box);
    // Unless both conditions hold, the name is not asked for and orbitSatellite keeps its initial
    // value.
    if (reading.resident && reading.state.orbitDrv) {
        std::string name;
        calls.readOrbitName(name);
        reading.orbitSatellite = tracking::satelliteText(name);
    }
    return reading;
}

}  // namespace quorvel::status
