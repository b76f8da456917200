// The orbit model's cost per evaluation (one satellite, successive instants,
// as the pass search steps; items_per_second is evaluations per second of
// CPU) and the cost of loading a 99-set element file. bench/orbit_figures.sh
// reports the evaluations per second with the pass search's figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_station.h"
#include "orbit/day_number.h"
#include "orbit/orbit_model.h"
#include "station/element_files.h"

namespace {

using namespace quorvel::orbit;
using quorvel::bench::dataDosName;

// One satellite at successive instants through evaluate (stateAt, or
// skyPointAt: what the pass search samples).
template <typename Evaluate>
void successiveEvaluations(benchmark::State& state, Evaluate evaluate)
{
    KepTable table;
    readTwoLineFile(table, dataDosName("tle-amateur-2024.txt"), 0);
    int index = findKepSet(table, "OSCAR 7");
    if (index < 0) {
        state.SkipWithError("no OSCAR 7 in the element file");
        return;
    }
    const KepSet& set = table.sets[static_cast<std::size_t>(index)];
    SatelliteOrbit orbit(set, Site{});
    double t = epochDayNumber(set.epoch);
    for (auto _ : state) {
        auto s = evaluate(orbit, t);
        benchmark::DoNotOptimize(s);
        t += 15.0 / 86400;  // the pass search's base step
    }
    state.SetItemsProcessed(state.iterations());  // items_per_second: evaluations per CPU second
}

void computeSatStateSuccessive(benchmark::State& state)
{
    successiveEvaluations(state, [](const SatelliteOrbit& orbit, double t) { return orbit.stateAt(t); });
}
BENCHMARK(computeSatStateSuccessive);

void computeSkyPointSuccessive(benchmark::State& state)
{
    successiveEvaluations(state, [](const SatelliteOrbit& orbit, double t) { return orbit.skyPointAt(t); });
}
BENCHMARK(computeSkyPointSuccessive);

void load99SetFile(benchmark::State& state)
{
    std::string folder = std::filesystem::temp_directory_path().string();
    std::string path = folder + "/quorvel-bench-99.txt";
    quorvel::bench::writeFile(path, quorvel::bench::elementText99());
    std::string dosPath = quorvel::bench::dosName('U', folder, "quorvel-bench-99.txt");
    KepTable table;
    for (auto _ : state) {
        int count = readTwoLineFile(table, dosPath, 0);
        if (count != 99) state.SkipWithError("the file did not give 99 sets");
        benchmark::DoNotOptimize(count);
    }
    std::remove(path.c_str());
}
BENCHMARK(load99SetFile)->Unit(benchmark::kMicrosecond);

}  // namespace
