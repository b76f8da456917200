// One driver call from Quorvel's side to qvdrv's, over the real Unix socket:
// the daemon's serving loop runs on a thread of this process around a chain
// of RotorDRV with OrbitDRV on a simulated rotor. Each call is timed on its
// own; the counters give the median and the 99th percentile in microseconds.
// A second benchmark times the rotor box's whole reading (detection and the
// five calls it makes every second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "platform/driver_socket.h"
#include "tracking/driver_station.h"
#include "tracking/driver_wire.h"
#include "tracking/resident_drivers.h"

namespace {

using namespace quorvel;
namespace fs = std::filesystem;

constexpr int kVector = 0x63;

// qvdrv's serving loop on a thread, in a private folder of its own.
class ServedDrivers {
public:
    ServedDrivers()
        : folder_(fs::temp_directory_path() / ("qvdrv-bench-" + std::to_string(std::random_device{}()))),
          station_({tracking::HandlerKind::RotorOrbit}, rotor_, tracking::RotorLimits{}, nullptr, tracking::RadioPlan{},
                   [](const std::string&) {})
    {
        fs::create_directory(folder_);
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
        std::string why;
        listener_ = platform::listenForDriverCalls(folder_.string(), kVector, why);
        thread_ = std::thread([this] {
            platform::serveDriverCalls(
                listener_,
                [this](std::string_view request) {
                    return tracking::answerRequest(station_.chain(), request, platform::monotonicMs());
                },
                [this] { station_.chain().tick(platform::monotonicMs()); }, 100, stop_);
        });
    }
    ~ServedDrivers()
    {
        stop_ = 1;
        thread_.join();
        platform::removeDriverSocket(folder_.string(), kVector);
        fs::remove_all(folder_);
    }
    std::string folder() const { return folder_.string(); }
    bool listening() const { return listener_ >= 0; }

private:
    fs::path folder_;
    tracking::SimulatedRotor rotor_{6, 6};
    tracking::DriverStation station_;
    int listener_ = -1;
    volatile std::sig_atomic_t stop_ = 0;
    std::thread thread_;
};

// Microsecond figures of the timed calls: median and 99th percentile.
void reportSpread(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

template <typename Call>
void timedCalls(benchmark::State& state, Call call)
{
    ServedDrivers served;
    if (!served.listening()) {
        state.SkipWithError("no socket");
        return;
    }
    platform::SocketTransport transport(served.folder(), 1000);
    tracking::WireDrivers drivers(transport);
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        call(drivers);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportSpread(state, micros);
}

// RotorDRV 00h, the status the box and the park wait read.
void driverCallRoundTrip(benchmark::State& state)
{
    timedCalls(state, [](platform::Drivers& drivers) {
        benchmark::DoNotOptimize(drivers.call(kVector, platform::driverCall(0x00)));
    });
}
BENCHMARK(driverCallRoundTrip)->UseRealTime();

// What the rotor box reads every second: detection, 00h, FFh, F9h with the
// name, 03h.
void rotorBoxReading(benchmark::State& state)
{
    orbit::KepTable table;
    timedCalls(state, [&table](platform::Drivers& drivers) {
        tracking::DriverState driverState;
        int steered = -1;
        tracking::DriverCalls calls(drivers, kVector, -1, driverState, steered);
        tracking::RotorBoxView view;
        benchmark::DoNotOptimize(tracking::readRotorBox(calls, table, steered, view));
    });
}
BENCHMARK(rotorBoxReading)->UseRealTime();

}  // namespace
