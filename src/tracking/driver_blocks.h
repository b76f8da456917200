// The tracking folder owns the resident tracking drivers: the blocks handed
// to them, the handlers of a driver chain with their headers in memory, the
// rotor they steer, OrbitDRV's own tracking and tuning, and the daemon's
// wire messages.
//
// The blocks passed to the drivers, built from an element set, the station
// and the time, and read back the way a driver reads them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/drivers.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"

namespace quorvel::tracking {

inline constexpr double kMjdOffset = 15019.0;  // day number + this = Modified Julian Date

// text: the satellite as the operator entered it (cut to 19 characters); it
// fills both name fields, the set gives the catalogue number and elements.
platform::OrbitElementBlock makeOrbitElementBlock(std::string_view text, const orbit::KepSet& set);
// mycall: the station's call (cut to 9 characters).
platform::OrbitSiteBlock makeOrbitSiteBlock(std::string_view mycall, const orbit::Site& site);
// The first 8 characters of the text, NUL-padded, no terminator at 8.
platform::RotorNameBlock makeRotorNameBlock(std::string_view text);
platform::ModifiedJulianBlock makeModifiedJulianBlock(double mjd);

// Read back by the drivers; false when the block is too short.
struct OrbitElements {
    std::string name;  // first name field, up to its NUL
    std::string catalogNumber;
    orbit::KepSet set;  // degrees and YYDDD epoch, as the orbit model takes them
};
bool readOrbitElementBlock(std::span<const std::uint8_t> block, OrbitElements& elements);

struct OrbitSite {
    std::string call;
    orbit::Site site;  // degrees; metres rounded from the block's kilometres
};
bool readOrbitSiteBlock(std::span<const std::uint8_t> block, OrbitSite& site);
std::string readRotorNameBlock(std::span<const std::uint8_t> block);  // up to 8 characters
bool readModifiedJulianBlock(std::span<const std::uint8_t> block, double& mjd);

// An epoch as written in element sets (YYDDD.DDDDDDDD) for a day number.
double epochForDayNumber(double dayNumber);

}  // namespace quorvel::tracking
