// Pass generation for a station's 15 satellites over 48 hours: the searches,
// the sort, the abort times and the pass file, as at start-up. The figure
// to watch is the CPU time per generation (target: under 50 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_station.h"
#include "console/toolkit.h"
#include "host/host.h"
#include "orbit/pass_search.h"
#include "scheduler/pass_generation.h"

namespace {

using namespace quorvel;

constexpr std::int32_t kBulletinNoon = 1791288000;  // 2026-10-06 12:00 UTC, the day after the epochs

scheduler::PriorityTable fifteenSatellites()
{
    scheduler::PriorityTable table;
    int priority = 1;
    for (const char* name : {"AO-07", "UO-11", "LO-19", "AO-27", "FO-29", "GO-32", "ISS", "NO-44", "SO-50", "CO-55",
                             "RS-22", "CO-65", "CO-66", "RS-30", "AO-73"}) {
        scheduler::SatellitePriority s;
        s.satName = name;
        s.priority = static_cast<std::uint8_t>(priority++ % 4 + 1);
        s.runEnd = 1439;
        table.entries.push_back(s);
    }
    table.nonZeroCount = table.count();
    return table;
}

void generate48HoursFor15Satellites(benchmark::State& state)
{
    bench::ScratchFolder folder("quorvel-bench-generation");
    std::filesystem::copy_file(bench::dataFile("tle-amsat-bulletin-2026.txt"), "orbs280n.ele",
                               std::filesystem::copy_options::overwrite_existing);
    bench::NullHost fake(kBulletinNoon);
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    orbit::KepTable kepTable;
    scheduler::GenerationSettings settings;
    settings.search.site = {52.21, 0.09, 20};  // the demo station
    settings.kepSearchHours = 48;
    scheduler::Generation generation{host, style, kepTable, settings};
    scheduler::PriorityTable table = fifteenSatellites();
    int passes = 0;
    for (auto _ : state) {
        scheduler::PassList list;
        if (scheduler::generatePassData(generation, table, list) != scheduler::GenerationResult::Done)
            state.SkipWithError("generation failed");
        passes = list.count();
    }
    state.counters["passes"] = passes;
}
BENCHMARK(generate48HoursFor15Satellites)->Unit(benchmark::kMillisecond);

}  // namespace
