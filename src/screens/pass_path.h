// The path listing: azimuth and elevation of one listed pass at a fixed
// time step, on the screen and optionally on the printer, with the answer
// whether the azimuth path crosses the rotor's mechanical stop (the antenna
// flip decision takes it).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "platform/printer.h"

namespace quorvel::orbit {

// The pass as the listing needs it.
struct PathPass {
    std::string_view name;        // the pass name, shown in the heading
    std::string_view lookupName;  // the element set used is the first whose name begins with this (case-blind)
    std::int32_t aos = 0;         // calendar seconds
    std::int32_t los = 0;         // calendar seconds
};

// stopAzimuth -1: interactive (paged, ends with a key), no stop test.
inline constexpr int kNoRotorStop = -1;

enum class PathResult {
    NoKepSet,     // no element set with a usable orbit: a box said so, nothing listed
    Clear,        // listed; the path keeps off the stop (or no stop was given)
    CrossesStop,  // listed; the path crosses the stop azimuth
};

// Follows the unwrapped azimuth path sample by sample and notices a crossing
// of the stop azimuth (in whole degrees, any number of turns away).
class StopWatch {
public:
    explicit StopWatch(int stopAzimuth) : stop_(stopAzimuth) {}
    // Takes the next sample; true once the path has crossed the stop.
    bool sample(double azimuth);
    bool crossed() const { return crossed_; }

private:
    int stop_;
    std::optional<int> previous_;  // unwrapped azimuth of the last sample, whole degrees + 360
    bool crossed_ = false;
};

// The listing; printer is written only when print is set. A printer that
// cannot be opened is reported in a box and the listing goes on on the screen.
PathResult listPassPath(platform::Host& host, const console::ConsoleStyle& style, const KepTable& table,
                        const Site& site, const PathPass& pass, int stepSeconds, bool print, int stopAzimuth,
                        platform::Printer& printer);

}  // namespace quorvel::orbit
