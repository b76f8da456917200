// The pass search alone: 15 satellites over 48 hours from the 2026 bulletin,
// each searched from the same start to the same end with nothing drawn,
// sorted or saved (generation_bench measures all of that around it).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_station.h"
#include "console/local_zone.h"
#include "orbit/pass_search.h"
#include "station/element_files.h"

namespace {

using namespace quorvel::orbit;
using quorvel::bench::dataDosName;

constexpr std::int32_t kBulletinNoon = 1791288000;  // 2026-10-06 12:00 UTC, the day after the epochs
constexpr std::int32_t kSearchSeconds = 48 * 3600;

class QuietSearch final : public PassSearchObserver {
public:
    void aosSampled(const AosSampled&) override {}
    void crossingMissed(const MissedCrossing&) override {}
    void passListed(const ListedPass&) override {}
    bool keyPressed() override { return false; }
    std::int32_t now() override { return kBulletinNoon; }
};

void search48HoursFor15Satellites(benchmark::State& state)
{
    KepTable table;
    readTwoLineFile(table, dataDosName("tle-amsat-bulletin-2026.txt"), 0);
    PassSearchSettings settings;
    settings.site = {52.21, 0.09, 20};  // the demo station
    quorvel::console::LocalZone zone;
    QuietSearch quiet;
    std::size_t passes = 0;
    for (auto _ : state) {
        CollectedPasses found;
        for (const char* name : {"AO-07", "UO-11", "LO-19", "AO-27", "FO-29", "GO-32", "ISS", "NO-44", "SO-50", "CO-55",
                                 "RS-22", "CO-65", "CO-66", "RS-30", "AO-73"}) {
            if (searchPasses({table, settings, zone}, {name, 0}, kBulletinNoon, kBulletinNoon + kSearchSeconds, found,
                             quiet) == PassSearchResult::NoKepSets)
                state.SkipWithError("no element sets");
        }
        passes = found.passes.size();
    }
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(search48HoursFor15Satellites)->Unit(benchmark::kMillisecond);

}  // namespace
