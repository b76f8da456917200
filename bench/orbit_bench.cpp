// The orbit model's cost per evaluation (one satellite, successive instants,
// as the pass search steps) and the cost of loading a 99-set element file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_station.h"
#include "orbit/day_number.h"
#include "orbit/orbit_model.h"
#include "orbit/two_line_file.h"

namespace {

using namespace quorvel::orbit;
using quorvel::bench::dataFile;

void computeSatStateSuccessive(benchmark::State& state)
{
    KepTable table;
    readTwoLineFile(table, dataFile("tle-amateur-2024.txt"), 0);
    int index = findKepSet(table, "OSCAR 7");
    Site site;
    OrbitCache cache;
    double t = epochDayNumber(table.sets[static_cast<std::size_t>(index)].epoch);
    for (auto _ : state) {
        SatState s = computeSatState(cache, table.sets[static_cast<std::size_t>(index)], index, site, t);
        benchmark::DoNotOptimize(s);
        t += 15.0 / 86400;  // the pass search's base step
    }
}
BENCHMARK(computeSatStateSuccessive);

void load99SetFile(benchmark::State& state)
{
    std::string path = (std::filesystem::temp_directory_path() / "quorvel-bench-99.txt").string();
    quorvel::bench::writeFile(path, quorvel::bench::elementText99());
    KepTable table;
    for (auto _ : state) {
        int count = readTwoLineFile(table, path, 0);
        if (count != 99) state.SkipWithError("the file did not give 99 sets");
        benchmark::DoNotOptimize(count);
    }
    std::remove(path.c_str());
}
BENCHMARK(load99SetFile)->Unit(benchmark::kMicrosecond);

}  // namespace
