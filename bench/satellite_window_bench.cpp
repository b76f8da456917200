// The satellite window's cost with a 99-set element table: one drawing as
// the main loop does it every second (the event times already known), and
// single event searches as the window asks for them.
#include <benchmark/benchmark.h>

#include <variant>

#include "bench_station.h"
#include "console/local_zone.h"
#include "host/host.h"
#include "orbit/pass_search.h"
#include "screens/satellite_window.h"
#include "station/kep_loader.h"

namespace {

using namespace quorvel;
using namespace quorvel::orbit;

constexpr std::int32_t kNow = 1791331200;  // 2026-10-07 00:00 UTC, a day after the bulletin's epochs

// A scratch folder as current directory (quorvel2.dat and keporder.txt land
// there) holding a 99-set element file.
class BenchStation {
public:
    BenchStation() { bench::writeFile("orbs999n.ele", bench::elementText99()); }

private:
    bench::ScratchFolder folder_{"quorvel-window-bench"};
};

// The search left running: no key is ever pressed.
class NoKey final : public SearchControl {
public:
    explicit NoKey(platform::Host& host) : host_(host) {}
    bool keyPressed() override { return false; }
    std::int32_t now() override { return host_.clock.now(); }

private:
    platform::Host& host_;
};

// Every satellite in the priority table, none the current pass; the search
// is the real one (used only when an event time is due).
class BenchSchedule : public WindowSchedule {
public:
    BenchSchedule(platform::Host& host, const KepTable& table, const PassSearchSettings& settings)
        : host_(host), table_(table), settings_(settings)
    {
    }
    std::optional<int> minElevation(std::string_view) const override { return 0; }
    bool isCurrentPassSatellite(std::string_view) const override { return false; }
    NextEvent nextEvent(int tableIndex, bool divisorFlag, int minElevation) override
    {
        NoKey control(host_);
        return nextEventTime({table_, settings_, zone_}, tableIndex, WatchedPass{}, divisorFlag, minElevation,
                             host_.clock.now(), control);
    }

private:
    platform::Host& host_;
    const KepTable& table_;
    const PassSearchSettings& settings_;
    console::LocalZone zone_;
};

void drawWindow(benchmark::State& state)
{
    BenchStation station;
    bench::NullHost fake(kNow);
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    KepTable table;
    SatelliteWindowSettings settings;
    settings.passesToDisplay = static_cast<int>(state.range(0));
    settings.displayAOSLOS = static_cast<int>(state.range(1));
    SatelliteWindow window;
    window.sortFlag = 1;
    loadKepSets(table, KepSettings{}, false);
    BenchSchedule schedule(host, table, settings.search);
    drawSatelliteWindow(host, style, table, settings, window, schedule, false);  // searches the shown ones
    if (table.count != 99) state.SkipWithError("the file did not give 99 sets");
    for (auto _ : state) {
        ++fake.clock.seconds;  // a new second, as in the main loop
        WindowResult result = drawSatelliteWindow(host, style, table, settings, window, schedule, false);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = window.shownCount();
}
// {passesToDisplay, displayAOSLOS}: 22 rows sorted with times, 16 plain rows.
BENCHMARK(drawWindow)->Args({0, 1})->Args({4, 0})->Unit(benchmark::kMicrosecond);

// One event search from the window's point of view: a satellite that rises
// within hours, and two that never rise over the default station (the search
// gives up ten days ahead; the window then marks them).
void nextEventOfOne(benchmark::State& state, const char* name)
{
    BenchStation station;
    bench::NullHost fake(kNow);
    platform::Host host = fake.host();
    KepTable table;
    SatelliteWindowSettings settings;
    loadKepSets(table, KepSettings{}, false);
    BenchSchedule schedule(host, table, settings.search);
    int index = findKepSet(table, name);
    if (index < 0) state.SkipWithError("no such set");
    NextEvent result;
    for (auto _ : state) {
        result = schedule.nextEvent(index, false, 0);
        benchmark::DoNotOptimize(result);
    }
    const std::int32_t* time = std::get_if<std::int32_t>(&result);
    state.counters["secondsAhead"] = time && *time > kNow ? *time - kNow : 0;
}
BENCHMARK_CAPTURE(nextEventOfOne, ao07, "ao-07")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(nextEventOfOne, qo100, "qo-100")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(nextEventOfOne, io86, "io-86")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
