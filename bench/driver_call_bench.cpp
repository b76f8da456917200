// One driver call from Quorvel's side to qvdrv's, over the real Unix socket:
// the daemon's serving loop runs on a thread of this process around a chain
// of RotorDRV with OrbitDRV on a simulated rotor. Each call is timed on its
// own; the counters give the median and the 99th percentile in microseconds.
// A second benchmark times the rotor box's whole reading (detection and the
// five calls it makes every second). A third times RotorDRV's status with
// qvdrv's rotor behind rotctld's protocol on a peer that takes the
// connection and never answers: its own thread waits on the peer, the
// call does not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/device_thread.h"
#include "platform/driver_socket.h"
#include "platform/tcp_line_link.h"
#include "tracking/driver_station.h"
#include "tracking/driver_wire.h"
#include "tracking/hamlib_devices.h"
#include "tracking/resident_drivers.h"

namespace {

using namespace quorvel;
namespace fs = std::filesystem;

constexpr int kVector = 0x63;

// A rotator on 127.0.0.1 that takes connections (the kernel's backlog does)
// and never reads or answers a word.
class SilentRotator {
public:
    SilentRotator()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 64) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentRotator() { close(fd_); }
    std::string port() const { return std::to_string(port_); }

private:
    int fd_ = -1, port_ = 0;
};

// qvdrv's serving loop on a thread, in a private folder of its own, with
// the simulated rotor or (silentRotator) rotctld's protocol to a rotator
// that never answers, on its device thread as qvdrv runs it.
class ServedDrivers {
public:
    explicit ServedDrivers(bool silentRotator = false)
        : folder_(fs::temp_directory_path() / ("qvdrv-bench-" + std::to_string(std::random_device{}()))),
          link_("127.0.0.1", silent_.port()), rotctld_(link_, {}),
          station_({tracking::HandlerKind::RotorOrbit},
                   silentRotator ? static_cast<tracking::RotorBackEnd&>(rotctld_) : rotor_, tracking::RotorLimits{},
                   nullptr, tracking::RadioPlan{}, [](const std::string&) {})
    {
        if (silentRotator) {
            device_ =
                std::make_unique<platform::DeviceThread>([this](std::int64_t nowMs) { return rotctld_.work(nowMs); });
            rotctld_.onWish([this] { device_->wake(); });
        }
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
        device_.reset();
        platform::removeDriverSocket(folder_.string(), kVector);
        fs::remove_all(folder_);
    }
    std::string folder() const { return folder_.string(); }
    bool listening() const { return listener_ >= 0; }

private:
    fs::path folder_;
    tracking::SimulatedRotor rotor_{6, 6};
    SilentRotator silent_;
    platform::TcpLineLink link_;
    tracking::RotctldRotor rotctld_;
    tracking::DriverStation station_;
    std::unique_ptr<platform::DeviceThread> device_;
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
void timedCalls(benchmark::State& state, Call call, bool silentRotator = false)
{
    ServedDrivers served(silentRotator);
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

// One driver call while the rotor behind it takes the connection and never
// answers: in turn RotorDRV tracking on, a new target (so that the rotor's
// thread always has a wish to send into the silence) and the status.
void driverCallWithSilentRotator(benchmark::State& state)
{
    int turn = 0;
    timedCalls(
        state,
        [&turn](platform::Drivers& drivers) {
            platform::DriverRegisters in = platform::driverCall(0x00);
            if (turn % 3 == 0) in = platform::driverCall(0x09, 1);
            if (turn % 3 == 1) {
                in = platform::driverCall(0x04);
                in.dx = static_cast<std::uint16_t>(turn % 360);
                in.cx = 10;
            }
            ++turn;
            benchmark::DoNotOptimize(drivers.call(kVector, in));
        },
        true);
}
BENCHMARK(driverCallWithSilentRotator)->UseRealTime()->MinTime(5.0);

}  // namespace
