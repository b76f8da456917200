// The pass search; see pass_search.h.
#include "orbit/pass_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "orbit/day_number.h"
#include "orbit/whole_number.h"

namespace quorvel::orbit {

namespace {

// Above this period (minutes) a pass can outlast the jump of 0.85 of a
// period from its AOS, so the search goes on from the LOS instead.
constexpr double kJumpPeriodLimitMinutes = 225.0;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kInPassDivisor = 16.0;
constexpr double kOutOfPassDivisor = 5.0;
constexpr double kAfterBadAosDivisor = 20.0;

std::string shownName(const std::string& name)
{
    return name.size() > kShownNameLength ? name.substr(name.size() - kShownNameLength) : name;
}

struct Sample {
    SkyPoint point;
    int thr = 0;      // threshold, whole degrees
    double diff = 0;  // elevation above the threshold, degrees
};

// The stepping both searches share: samples against the threshold, the
// overshoot rule, the step reduction and the ordinary step. Times are kept
// 64-bit so that a search near the end of the 32-bit range stops instead of
// wrapping.
class Stepper {
public:
    Stepper(const SearchInputs& in, const KepSet& set, int raiseTo)
        : orbit_(set, in.settings.site), days_(in.zone), mask_(in.settings.horizonMask),
          flat_(maskIsFlat(in.settings.horizonMask)), raiseTo_(raiseTo), base_(std::max(in.settings.minKepTimeStep, 1)),
          step_(base_), accuracy_(in.settings.aoslosAccuracy)
    {
    }

    SkyPoint pointAt(std::int32_t t) { return orbit_.skyPointAt(days_.at(t)); }

    // A flat mask needs no azimuth; the crossings work theirs out when taken.
    Sample sampleAt(std::int64_t t)
    {
        Sample s;
        s.point = pointAt(static_cast<std::int32_t>(t));
        int maskThr = flat_ ? mask_[0] : maskElevation(mask_, false, s.point.azimuth());
        s.thr = std::max(maskThr, raiseTo_);
        s.diff = s.point.elevation - s.thr;
        return s;
    }

    bool overshot(double miss, int thr) const { return crossingOvershot(miss, thr, prevThr_, accuracy_); }

    // Back to the previous sample with a shorter step. At one second the
    // accuracy widens instead. The reduction is at least one second so
    // that base steps of 2 and 3 also come down to 1. The step after a
    // start sample is the start step plus an ordinary step, so going back
    // by the last step alone would land between the two samples, possibly
    // beyond the crossing, and the pass would be lost as one already in
    // progress; there the search goes back to the start sample itself.
    void retreat(std::int64_t& t, bool limitSteps)
    {
        t = afterStart_ ? startSampleTime_ : truncatedTo<std::int64_t>(static_cast<double>(t) - lastStep_);
        afterStart_ = false;
        if (step_ == 1) accuracy_ += 0.5;
        step_ = std::max(step_ - std::max(base_ / 4, 1), 1);
        limited_ = limited_ || limitSteps;
    }

    void startSample(const Sample& s, std::int64_t& t)
    {
        startSampleTime_ = t;
        prevDiff_ = s.diff;
        prevThr_ = s.thr;
        lastStep_ = step_;
        t += step_;
    }

    // After a bad crossing (in nextEventTime a bad LOS; a bad AOS has its
    // divisor of 20 there) the step stays at the current step until that
    // crossing stands: near the zenith diff^2 / 16 is hundreds of seconds
    // and would overshoot the retried crossing again.
    void ordinaryStep(const Sample& s, std::int64_t& t, double divisor)
    {
        prevDiff_ = s.diff;
        prevThr_ = s.thr;
        double n = s.diff * s.diff / divisor;
        if (limited_) n = std::min(n, static_cast<double>(step_));
        n = std::max(n, static_cast<double>(step_));
        n = std::max(n, 1.0);
        lastStep_ = n;
        t = truncatedTo<std::int64_t>(static_cast<double>(t) + n);
        afterStart_ = start_;
        start_ = false;
    }

    void crossingStands()
    {
        step_ = base_;
        limited_ = false;
    }
    void restart() { start_ = true; }
    void stepOn(std::int64_t& t)
    {
        afterStart_ = false;
        lastStep_ = step_;
        t += step_;
    }

    bool inStart() const { return start_; }
    double prevDiff() const { return prevDiff_; }
    int step() const { return step_; }
    int base() const { return base_; }

private:
    SatelliteOrbit orbit_;
    SearchDayNumbers days_;
    std::array<std::int16_t, 8> mask_;
    bool flat_;
    int raiseTo_;
    int base_;
    int step_;
    double accuracy_;
    double prevDiff_ = 0;
    int prevThr_ = 0;
    double lastStep_ = 0;      // N, seconds
    bool start_ = true;        // the next sample only sets up the comparison values
    bool afterStart_ = false;  // the last step began at a start sample
    std::int64_t startSampleTime_ = 0;
    bool limited_ = false;  // a bad crossing has not stood yet
};

constexpr std::int64_t kLastInstant = std::numeric_limits<std::int32_t>::max();
// nextEventTime gives up this far ahead of now (seconds). A satellite that
// never rises at the station (low inclination, far north) or never sets
// (geostationary) has no event; stepping on to the end of 32-bit time took
// minutes of the main loop, with the clock line frozen.
constexpr std::int64_t kEventSearchSpan = std::int64_t{10} * 86400;

// The pass in progress and the running maximum of searchPasses.
struct PassInProgress {
    bool pending = false;  // an AOS stood and no LOS yet
    std::int32_t aos = 0;
    double aosAzimuth = 0;
    int runningMax = 0;             // degrees, rounded
    std::int32_t highestTime = 0;   // the highest sample since the AOS
    double highestElevation = -90;  // degrees
};

// The maximum of a finished pass: the middle of the pass, unless the
// running maximum beats it; then the highest sample when it is higher than
// the middle (long passes of high orbits), else the middle all the same.
void storeMaximum(Stepper& stepper, const PassInProgress& pass, FoundPass& found)
{
    std::int32_t middle = static_cast<std::int32_t>((static_cast<std::int64_t>(found.aos) + found.los) / 2);
    SkyPoint atMiddle = stepper.pointAt(middle);
    int middleRounded = roundedHalfUp(atMiddle.elevation);
    found.maxTime = middle;
    found.maxElevation = static_cast<std::int16_t>(middleRounded);
    if (atMiddle.elevation + 0.5 >= pass.runningMax) return;
    int highestRounded = roundedHalfUp(pass.highestElevation);
    if (highestRounded > middleRounded) {
        found.maxTime = pass.highestTime;
        found.maxElevation = static_cast<std::int16_t>(highestRounded);
    }
}

std::int64_t nextStart(const KepSet& set, int base, const FoundPass& found)
{
    bool longPeriod = set.meanMotion <= 0 || kMinutesPerDay / set.meanMotion > kJumpPeriodLimitMinutes;
    if (longPeriod) return static_cast<std::int64_t>(found.los) + base;
    return found.aos + truncatedTo<std::int64_t>(0.85 * 86400.0 / set.meanMotion);
}

// What searchPasses works with across its samples.
struct PassListing {
    PassSearchObserver& observer;
    const KepSet& set;
    std::string shown;  // the name in the progress lines
    Stepper& stepper;
    PassSearchList& list;
    PassInProgress pass;
};

void followMaximum(PassInProgress& pass, const Sample& s, std::int64_t t)
{
    pass.runningMax = std::max(pass.runningMax, roundedHalfUp(s.diff));
    if (pass.pending && s.point.elevation > pass.highestElevation) {
        pass.highestElevation = s.point.elevation;
        pass.highestTime = static_cast<std::int32_t>(t);
    }
}

// A rising crossing: its progress line, then either the pass begins or,
// overshot, the search goes back. True when it went back.
bool takeAos(PassListing& l, const Sample& s, std::int64_t& t)
{
    PassInProgress& pass = l.pass;
    pass.aos = static_cast<std::int32_t>(t);
    double azimuth = s.point.azimuth();
    l.observer.aosSampled({l.list.count() + 1, l.shown, pass.aos, azimuth});
    if (l.stepper.overshot(s.diff, s.thr)) {
        l.stepper.retreat(t, true);
        l.observer.crossingMissed({true, l.shown, s.diff, l.stepper.step()});
        l.stepper.restart();
        return true;
    }
    pass.pending = true;
    pass.aosAzimuth = azimuth;
    pass.highestElevation = s.point.elevation;
    pass.highestTime = pass.aos;
    l.stepper.crossingStands();
    return false;
}

// A setting crossing of the pass in progress: the pass is listed and the
// search jumps on, or, overshot, the crossing is tried again.
void takeLos(PassListing& l, const Sample& s, std::int64_t& t)
{
    PassInProgress& pass = l.pass;
    if (l.stepper.overshot(-s.diff, s.thr)) {
        l.stepper.retreat(t, true);
        l.observer.crossingMissed({false, l.shown, -s.diff, l.stepper.step()});
        l.stepper.stepOn(t);
        return;
    }
    l.stepper.crossingStands();
    pass.pending = false;
    FoundPass found;
    found.aos = pass.aos;
    found.los = static_cast<std::int32_t>(t);
    storeMaximum(l.stepper, pass, found);
    l.list.append(found);
    l.observer.passListed({l.list.count(), l.shown, found, pass.aosAzimuth, s.point.azimuth()});
    t = nextStart(l.set, l.stepper.base(), found);
    l.stepper.restart();
}

}  // namespace

bool crossingOvershot(double miss, int thr, int prevThr, double accuracy)
{
    return miss > accuracy && (thr == prevThr || std::abs(thr - prevThr) < miss);
}

PassSearchResult searchPasses(const SearchInputs& in, const SearchedSatellite& satellite, std::int32_t startTime,
                              std::int32_t endTime, PassSearchList& list, PassSearchObserver& observer)
{
    if (in.table.count == 0) return PassSearchResult::NoKepSets;
    int index = findKepSet(in.table, satellite.name);
    if (index < 0) return PassSearchResult::NoKepSet;
    const KepSet& set = in.table.sets[static_cast<std::size_t>(index)];
    if (!orbitUsable(set)) return PassSearchResult::NoOrbit;
    Stepper stepper(in, set, satellite.minElevation);
    PassListing listing{observer, set, shownName(set.name), stepper, list, {}};
    PassInProgress& pass = listing.pass;
    std::int64_t t = startTime;
    bool interrupted = false;

    for (;;) {
        Sample s = stepper.sampleAt(t);
        if (!s.point.finite) break;
        bool ended = false;  // a bad crossing or a LOS took the place of the ordinary step
        if (stepper.inStart()) {
            pass.runningMax = roundedHalfUp(s.point.elevation);
            stepper.startSample(s, t);
        } else {
            followMaximum(pass, s, t);
            if (s.diff >= 0 && stepper.prevDiff() < 0 && !pass.pending) ended = takeAos(listing, s, t);
            if (!ended && s.diff <= 0 && stepper.prevDiff() > 0 && pass.pending) {
                takeLos(listing, s, t);
                ended = true;
            }
        }
        if (!ended) stepper.ordinaryStep(s, t, pass.pending ? kInPassDivisor : kOutOfPassDivisor);

        if (list.count() >= kPassListCapacity) {
            list.dropLast();
            return PassSearchResult::ListFull;
        }
        if (observer.keyPressed()) interrupted = true;
        if ((t >= endTime && !pass.pending) || t > kLastInstant) break;
        if (interrupted) break;
        if (list.count() > 0 && list.currentPassDue(observer.now())) break;
    }
    return interrupted ? PassSearchResult::KeyPressed : PassSearchResult::Done;
}

NextEvent nextEventTime(const SearchInputs& in, int tableIndex, const WatchedPass& watched, bool divisorFlag,
                        int minElevation, std::int32_t now, SearchControl& control)
{
    if (in.table.count == 0) return EventSearchStop::NoKepSets;
    if (tableIndex < 0 || tableIndex >= in.table.count) return EventSearchStop::Stopped;
    const KepSet& set = in.table.sets[static_cast<std::size_t>(tableIndex)];
    if (!orbitUsable(set)) return EventSearchStop::Stopped;
    Stepper stepper(in, set, std::max(minElevation, 0));
    double divisor = divisorFlag ? kInPassDivisor : kOutOfPassDivisor;
    std::int64_t t = now;
    const std::int64_t lastInstant = std::min(kLastInstant, t + kEventSearchSpan);
    bool interrupted = false;

    for (;;) {
        Sample s = stepper.sampleAt(t);
        if (!s.point.finite) return EventSearchStop::Stopped;
        bool ended = false;
        if (stepper.inStart()) {
            stepper.startSample(s, t);
        } else if (s.diff >= 0 && stepper.prevDiff() < 0) {
            if (!stepper.overshot(s.diff, s.thr)) return static_cast<std::int32_t>(t);
            stepper.retreat(t, false);
            stepper.restart();
            divisor = kAfterBadAosDivisor;
            ended = true;
        } else if (s.diff <= 0 && stepper.prevDiff() > 0) {
            if (!stepper.overshot(-s.diff, s.thr)) return static_cast<std::int32_t>(t);
            stepper.retreat(t, true);
            ended = true;
        }
        if (!ended) {
            stepper.ordinaryStep(s, t, divisor);
            if (control.keyPressed()) interrupted = true;
        }
        if (interrupted) return EventSearchStop::KeyWaiting;
        if (watched.passCount < 0 || t > lastInstant) return EventSearchStop::Stopped;
        if (watched.passCount > 0 && watched.aos <= control.now()) return EventSearchStop::Stopped;
    }
}

}  // namespace quorvel::orbit
