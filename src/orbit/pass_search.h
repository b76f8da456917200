// The pass search: the AOS and LOS of one satellite, found by stepping the
// orbit model with a step that grows with the square of the distance from
// the station's threshold elevation and going back with a shorter step
// whenever a crossing was overshot by more than the allowed accuracy.
// searchPasses lists every pass up to an end time (with progress lines);
// nextEventTime gives the next AOS or LOS from now (silently).
//
// The search knows nothing of the schedule's own records: the list it
// extends comes in through PassSearchList, the satellite's priority-file
// values as plain numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "host/host.h"

namespace quorvel::orbit {

// The settings both searches read from the station's configuration.
struct PassSearchSettings {
    KepSettings kep;                             // kepFileName, twoLineKeps: how loadKepSets reads
    Site site;
    int minKepTimeStep = 15;                     // base step, seconds; below 1 counts as 1
    double aoslosAccuracy = 1.0;                 // degrees a crossing may miss the threshold by
    std::array<std::int16_t, 8> horizonMask {};  // genKepMinElevation: degrees at 0, 45, ... 315
    bool soundMuted = false;                     // the operator's mute: no tone at a bad crossing
};

// The overshoot rule: a crossing found miss degrees beyond the threshold
// (thr now, prevThr at the previous sample, whole degrees) is bad when miss
// exceeds the accuracy, unless the threshold itself moved by at least miss
// (a step of the horizon mask).
bool crossingOvershot(double miss, int thr, int prevThr, double accuracy);

// The pass list holds at most this many records; the search keeps it one below.
inline constexpr int kPassListCapacity = 400;

// A pass as the search finds it; the list adds the pass name and priority.
struct FoundPass {
    std::int32_t aos = 0;           // calendar seconds
    std::int32_t los = 0;           // calendar seconds
    std::int32_t maxTime = 0;       // calendar seconds
    std::int16_t maxElevation = 0;  // whole degrees
};

// The schedule that searchPasses extends.
class PassSearchList {
public:
    virtual ~PassSearchList() = default;
    virtual int count() const = 0;
    virtual void append(const FoundPass& pass) = 0;
    virtual void dropLast() = 0;
    // True when the list is not empty and the pass Quorvel waits for has an
    // AOS not later than now and a priority above 0.
    virtual bool currentPassDue(std::int32_t now) const = 0;
};

// A list that only collects what the search finds and waits for no pass
// (qvpredict, checks and measurements).
class CollectedPasses : public PassSearchList {
public:
    int count() const override { return static_cast<int>(passes.size()); }
    void append(const FoundPass& pass) override { passes.push_back(pass); }
    void dropLast() override { passes.pop_back(); }
    bool currentPassDue(std::int32_t) const override { return false; }
    std::vector<FoundPass> passes;
};

// The satellite as the priority file gives it.
struct SearchedSatellite {
    std::string_view name;   // the first element set whose name begins with it (case-blind) is used
    int minElevation = 0;    // degrees; the threshold is raised to it
};

enum SearchPassesResult {
    kSearchDone = 0,        // the end time was reached, or the current pass came due
    kSearchNoKepSets = -1,  // loadKepSets failed
    kSearchNoKepSet = 1,    // no element set names this satellite
    kSearchListFull = 2,    // the pass that filled the list was dropped
    kSearchKeyPressed = 3,  // the key was read
    kSearchNoOrbit = 4,     // the set that names the satellite is not orbitUsable: no passes
};

// Appends the passes of one satellite from startTime (the LOS of its last
// listed pass + 15 s, or now) up to endTime; a pass in progress at endTime
// is completed. Progress lines go to the screen's current output window.
// The search ends early, without the pass in progress, at the first sample
// the model gives no finite position for.
int searchPasses(platform::Host& host, KepTable& table, OrbitCache& cache, const PassSearchSettings& settings,
                 const SearchedSatellite& satellite, std::int32_t startTime, std::int32_t endTime,
                 PassSearchList& list);

// The pass Quorvel waits for, as nextEventTime watches it.
struct WatchedPass {
    int passCount = 0;     // passes listed; 0: nothing to watch; negative: stop after the first sample
    std::int32_t aos = 0;  // AOS of the current pass, calendar seconds (used when passCount > 0)
};

enum NextEventResult : std::int32_t {
    kEventNoKepSets = -1,  // no element sets
    kEventStopped = 0,     // the current pass came due, the pass count was negative, no such set, a set
                           // without a usable orbit or position, or no event within ten days
    kEventKeyWaiting = 1,  // a key is waiting; it is left for the main loop to read
};

// The time of the next AOS or LOS (whichever comes first) of the table's
// set at tableIndex, from now; else one of NextEventResult. divisorFlag
// selects the in-pass step divisor 16 instead of 5. minElevation is the
// satellite's priority-file value, 0 when it is not in the priority table;
// the threshold is never below 0 here.
std::int32_t nextEventTime(platform::Host& host, KepTable& table, OrbitCache& cache,
                           const PassSearchSettings& settings, int tableIndex, const WatchedPass& watched,
                           bool divisorFlag, int minElevation);

}  // namespace quorvel::orbit
