// The satellite window's cost with a 99-set element table: one drawing as
// the main loop does it every second (the event times already known), and
// single event searches as the window asks for them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "orbit/kep_loader.h"
#include "orbit/pass_search.h"
#include "orbit/satellite_window.h"
#include "platform/null_host.h"
#include "platform/host.h"

namespace {

using namespace quorvel;
using namespace quorvel::orbit;

constexpr std::int32_t kNow = 1791331200;  // 2026-10-07 00:00 UTC, a day after the bulletin's epochs

std::string dataFile(const char* name) { return std::string(QUORVEL_SOURCE_DIR) + "/tests/data/" + name; }

// A scratch folder as current directory (quorvel2.dat and keporder.txt land
// there) holding a 99-set file: the 2026 bulletin's 97 sets and two of 2024.
class BenchStation {
public:
    BenchStation()
    {
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() / ("quorvel-window-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        std::string text;
        for (const char* name : {"tle-amsat-bulletin-2026.txt", "tle-amateur-2024.txt"}) {
            std::FILE* in = std::fopen(dataFile(name).c_str(), "rb");
            for (int c; in && (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(c));
            if (in) std::fclose(in);
        }
        std::FILE* out = std::fopen("orbs999n.ele", "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    ~BenchStation()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path previous_, folder_;
};

struct BenchHost {
    platform::Screen screen;
    platform::NoKeyboard keyboard;
    platform::StoppedClock clock{kNow};
    platform::SilentSpeaker speaker;
    platform::NoCommands commands;
    platform::Host host() { return platform::Host{screen, keyboard, clock, speaker, commands}; }
};

// Every satellite in the priority table, none the current pass; the search
// is the real one (used only when an event time is due).
class BenchSchedule : public WindowSchedule {
public:
    BenchSchedule(platform::Host& host, KepTable& table, const PassSearchSettings& settings)
        : host_(host), table_(table), settings_(settings)
    {
    }
    std::optional<int> minElevation(std::string_view) const override { return 0; }
    bool isCurrentPassSatellite(std::string_view) const override { return false; }
    std::int32_t nextEvent(int tableIndex, bool divisorFlag, int minElevation) override
    {
        return nextEventTime(host_, table_, cache_, settings_, tableIndex, WatchedPass {}, divisorFlag, minElevation);
    }

private:
    platform::Host& host_;
    KepTable& table_;
    const PassSearchSettings& settings_;
    OrbitCache cache_;
};

void drawWindow(benchmark::State& state)
{
    BenchStation station;
    BenchHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    KepTable table;
    SatelliteWindowSettings settings;
    settings.passesToDisplay = static_cast<int>(state.range(0));
    settings.displayAOSLOS = static_cast<int>(state.range(1));
    SatelliteWindow window;
    window.sortFlag = 1;
    BenchSchedule schedule(host, table, settings.search);
    drawSatelliteWindow(host, style, table, settings, window, schedule, false);  // loads, searches the shown ones
    if (table.count != 99) state.SkipWithError("the file did not give 99 sets");
    for (auto _ : state) {
        ++fake.clock.seconds;  // a new second, as in the main loop
        int result = drawSatelliteWindow(host, style, table, settings, window, schedule, false);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = window.shownCount();
}
// {passesToDisplay, displayAOSLOS}: 22 rows sorted with times, 16 plain rows.
BENCHMARK(drawWindow)->Args({0, 1})->Args({4, 0})->Unit(benchmark::kMicrosecond);

// One event search from the window's point of view: a satellite that rises
// within hours, and two that never rise over the default station (the search
// runs to the end of the 32-bit time; the window then marks them).
void nextEventOfOne(benchmark::State& state, const char* name)
{
    BenchStation station;
    BenchHost fake;
    platform::Host host = fake.host();
    KepTable table;
    SatelliteWindowSettings settings;
    BenchSchedule schedule(host, table, settings.search);
    loadKepSets(table, settings.search.kep, false);
    int index = findKepSet(table, name);
    if (index < 0) state.SkipWithError("no such set");
    std::int32_t result = 0;
    for (auto _ : state) {
        result = schedule.nextEvent(index, false, 0);
        benchmark::DoNotOptimize(result);
    }
    state.counters["secondsAhead"] = result > kNow ? result - kNow : 0;
}
BENCHMARK_CAPTURE(nextEventOfOne, ao07, "ao-07")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(nextEventOfOne, qo100, "qo-100")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(nextEventOfOne, io86, "io-86")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
