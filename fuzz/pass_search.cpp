// The pass search, the next-event search and the satellite window over one
// fuzzed element set and station. Each value is either a plausible one, any
// finite double, or NaN, an infinity or a zero, so that sets beyond what a
// reader lets through reach the model too. A set the model cannot follow
// must come out without passes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "console/local_zone.h"
#include "orbit/pass_search.h"
#include "screens/satellite_window.h"
#include "support/fuzz_support.h"

using namespace quorvel;

namespace {

double fuzzedValue(FuzzedDataProvider& in, double low, double high)
{
    constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   0.0,
                                   -0.0,
                                   1.0};
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 4: return in.ConsumeFloatingPoint<double>();
    case 5: return kSpecial[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSpecial) - 1)];
    default: return in.ConsumeFloatingPointInRange<double>(low, high);
    }
}

// A search nobody watches: no key ends it, its clock stands at the fuzzing instant.
class Unwatched : public orbit::PassSearchObserver {
public:
    void aosSampled(const orbit::AosSampled&) override {}
    void crossingMissed(const orbit::MissedCrossing&) override {}
    void passListed(const orbit::ListedPass&) override {}
    bool keyPressed() override { return false; }
    std::int32_t now() override { return fuzzing::kFuzzNow; }
};

class NoSchedule : public orbit::WindowSchedule {
public:
    NoSchedule(const orbit::KepTable& table, const orbit::PassSearchSettings& search) : table_(table), search_(search)
    {
    }
    std::optional<int> minElevation(std::string_view) const override { return std::nullopt; }
    bool isCurrentPassSatellite(std::string_view) const override { return false; }
    orbit::NextEvent nextEvent(int tableIndex, bool divisorFlag, int minElevation) override
    {
        Unwatched control;
        return orbit::nextEventTime({table_, search_, zone_}, tableIndex, {0, 0}, divisorFlag, minElevation,
                                    fuzzing::kFuzzNow, control);
    }

private:
    const orbit::KepTable& table_;
    const orbit::PassSearchSettings& search_;
    console::LocalZone zone_;
};

orbit::KepSet fuzzedSet(FuzzedDataProvider& in)
{
    orbit::KepSet set;
    set.name = "fuzzsat";
    set.epoch = fuzzedValue(in, 23300.0, 23330.0);
    set.inclination = fuzzedValue(in, 0.0, 180.0);
    set.raan = fuzzedValue(in, 0.0, 360.0);
    set.eccentricity = fuzzedValue(in, 0.0, 1.2);
    set.argPerigee = fuzzedValue(in, 0.0, 360.0);
    set.meanAnomaly = fuzzedValue(in, 0.0, 360.0);
    set.meanMotion = fuzzedValue(in, -1.0, 17.0);
    set.decayRate = fuzzedValue(in, -0.01, 0.01);
    set.beaconMHz = fuzzedValue(in, 0.0, 2400.0);
    set.displayMode = in.ConsumeBool() ? 2 : 0;
    return set;
}

orbit::PassSearchSettings fuzzedSettings(FuzzedDataProvider& in)
{
    orbit::PassSearchSettings settings;
    settings.site.siteLatitude = fuzzedValue(in, -90.0, 90.0);
    settings.site.siteLongitude = fuzzedValue(in, -180.0, 180.0);
    settings.site.siteElevation = in.ConsumeIntegralInRange<std::int32_t>(-500, 9000);
    // Steps of a few seconds over days take long under the sanitizers without finding more.
    settings.minKepTimeStep = in.ConsumeIntegralInRange<int>(5, 120);
    settings.aoslosAccuracy = in.ConsumeFloatingPointInRange<double>(0.1, 5.0);
    for (auto& elevation : settings.horizonMask) elevation = in.ConsumeIntegralInRange<std::int16_t>(-5, 90);
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    orbit::KepTable table;
    table.sets[0] = fuzzedSet(in);
    table.count = 1;
    table.loadAttempted = true;  // the set is the table: no file is read
    table.currentKepFile = "fuzz.ele";
    orbit::PassSearchSettings settings = fuzzedSettings(in);
    int minElevation = in.ConsumeIntegralInRange<int>(-10, 90);
    std::int32_t span = in.ConsumeIntegralInRange<std::int32_t>(0, 2 * 86400);

    fuzzing::FuzzHost fake;
    platform::Host host = fake.host();
    orbit::CollectedPasses found;
    console::LocalZone zone;
    Unwatched unwatched;
    orbit::searchPasses({table, settings, zone}, {"FUZZ", minElevation}, fuzzing::kFuzzNow, fuzzing::kFuzzNow + span,
                        found, unwatched);
    bool usable = orbit::orbitUsable(table.sets[0]);
    if (!usable && !found.passes.empty()) std::abort();  // a set the model cannot follow got passes
    for (const orbit::FoundPass& pass : found.passes)
        if (pass.los < pass.aos) std::abort();

    orbit::SatelliteWindowSettings window;
    window.search = settings;
    window.kepFileName = "fuzz.ele";
    window.displayAOSLOS = 1;
    orbit::SatelliteWindow state;
    state.stateLoaded = true;  // no quorvel2.dat
    NoSchedule schedule(table, settings);
    console::ConsoleStyle style;
    orbit::drawSatelliteWindow(host, style, table, window, state, schedule, false);
    if (!usable && state.eventTimes[0] != orbit::kNeverSearched) std::abort();  // searched all the same
    return 0;
}
