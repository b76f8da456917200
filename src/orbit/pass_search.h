// The pass search: the AOS and LOS of one satellite, found by stepping the
// orbit model with a step that grows with the square of the distance from
// the station's threshold elevation and going back with a shorter step
// whenever a crossing was overshot by more than the allowed accuracy.
// searchPasses lists every pass up to an end time (reporting its progress);
// nextEventTime gives the next AOS or LOS from now (silently).
//
// The search is pure: it takes the element sets, the station and the
// instants as arguments and touches nothing else. The schedule it extends
// comes in through PassSearchList, the satellite's priority-file values as
// plain numbers; what it finds goes to the caller's PassSearchObserver,
// which also answers whether a key ends it and what time it is now.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "orbit/day_number.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"

namespace quorvel::orbit {

// The settings both searches read from the station's configuration.
struct PassSearchSettings {
    Site site;
    int minKepTimeStep = 15;                    // base step, seconds; below 1 counts as 1
    double aoslosAccuracy = 1.0;                // degrees a crossing may miss the threshold by
    std::array<std::int16_t, 8> horizonMask{};  // genKepMinElevation: degrees at 0, 45, ... 315
};

// What every search works on: the element sets, the station's settings and
// its time zone (for the day numbers of instants).
struct SearchInputs {
    const KepTable& table;
    const PassSearchSettings& settings;
    const TimeZoneRule& zone;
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
    std::string_view name;  // the first element set whose name begins with it (case-blind) is used
    int minElevation = 0;   // degrees; the threshold is raised to it
};

enum class PassSearchResult {
    Done,        // the end time was reached, or the current pass came due
    NoKepSets,   // the table holds no element sets (the element file failed to load)
    NoKepSet,    // no element set names this satellite
    ListFull,    // the pass that filled the list was dropped
    KeyPressed,  // the observer said a key ends the search
    NoOrbit,     // the set that names the satellite is not orbitUsable: no passes
};

// What a search asks its caller between samples.
class SearchControl {
public:
    virtual ~SearchControl() = default;
    // Asked after each step; true ends the search. Whether the key is read
    // (searchPasses' callers) or left waiting (nextEventTime's) is the caller's.
    virtual bool keyPressed() = 0;
    // Calendar seconds now, asked while a pass Quorvel waits for may come due.
    virtual std::int32_t now() = 0;
};

// A rising crossing as sampled, before the overshoot rule has judged it.
struct AosSampled {
    int number = 0;         // the pass's number in the list, from 1
    std::string_view name;  // the set's name, its last kShownNameLength characters
    std::int32_t aos = 0;   // calendar seconds
    double azimuth = 0;     // degrees
};

// A crossing overshot by more than the accuracy; the search goes back.
struct MissedCrossing {
    bool rising = true;      // a bad AOS, else a bad LOS
    std::string_view name;   // as in AosSampled
    double missDegrees = 0;  // how far beyond the threshold it was found
    int stepSeconds = 0;     // the reduced step the crossing is tried again with
};

// A pass that has just been appended to the list.
struct ListedPass {
    int number = 0;         // its number in the list, from 1
    std::string_view name;  // as in AosSampled
    FoundPass pass;
    double aosAzimuth = 0;  // degrees
    double losAzimuth = 0;  // degrees
};

// The caller's side of searchPasses: what it found, as it finds it (the
// generation screen's progress lines; a record in checks).
class PassSearchObserver : public SearchControl {
public:
    virtual void aosSampled(const AosSampled& crossing) = 0;
    virtual void crossingMissed(const MissedCrossing& crossing) = 0;
    virtual void passListed(const ListedPass& listed) = 0;
};

// Appends the passes of one satellite from startTime (the LOS of its last
// listed pass + 15 s, or now) up to endTime; a pass in progress at endTime
// is completed. The search ends early, without the pass in progress, at the
// first sample the model gives no finite position for.
PassSearchResult searchPasses(const SearchInputs& in, const SearchedSatellite& satellite, std::int32_t startTime,
                              std::int32_t endTime, PassSearchList& list, PassSearchObserver& observer);

// The pass Quorvel waits for, as nextEventTime watches it.
struct WatchedPass {
    int passCount = 0;     // passes listed; 0: nothing to watch; negative: stop after the first sample
    std::int32_t aos = 0;  // AOS of the current pass, calendar seconds (used when passCount > 0)
};

// Why nextEventTime gives no time. The values are those the satellite
// window keeps in its event times (and quorvel2.dat) for such a search.
enum class EventSearchStop : std::int32_t {
    NoKepSets = -1,  // the table holds no element sets
    Stopped = 0,     // the current pass came due, the pass count was negative, no such set, a set
                     // without a usable orbit or position, or no event within ten days
    KeyWaiting = 1,  // a key is waiting; it is left for the main loop to read
};

// The time of an AOS or LOS (calendar seconds), or why the search gave none.
using NextEvent = std::variant<std::int32_t, EventSearchStop>;

// The time of the next AOS or LOS (whichever comes first) of the table's
// set at tableIndex, from now; else why not. divisorFlag selects the
// in-pass step divisor 16 instead of 5. minElevation is the satellite's
// priority-file value, 0 when it is not in the priority table; the
// threshold is never below 0 here.
NextEvent nextEventTime(const SearchInputs& in, int tableIndex, const WatchedPass& watched, bool divisorFlag,
                        int minElevation, std::int32_t now, SearchControl& control);

}  // namespace quorvel::orbit
