// qvstatus's requests, over real TCP connections to its server on a thread
// of this process, for a station of 99 element sets and 400 passes: GET /
// and GET /status.json, each on a connection of its own as a browser's
// reload makes it. "Rebuilt" moves the program clock on by a second before
// every request, so each one builds the document and the page again (the
// files themselves unchanged, as between two reloads of an open page);
// "Cached" asks within one second. Counters: median and 99th percentile in
// microseconds. Target: the 99th percentile under 5 ms.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_station.h"
#include "platform/driver_socket.h"
#include "platform/read_only_http.h"
#include "station/pass_file.h"
#include "status/status_service.h"
#include "tracking/driver_wire.h"

namespace {

using namespace quorvel;

constexpr std::int32_t kStart = 1791291660;  // 2026-10-06 13:01 UTC, a day after the sets' epochs
const char* const kSatellites[] = {"AO-07", "UO-11", "AO-27",  "FO-29",      "ISS",      "NO-44",    "SO-50",   "AO-73",
                                   "AO-91", "RS-44", "PO-101", "LILACSAT-2", "TEVEL2-1", "TEVEL2-2", "TEVEL2-3"};

// A clock that either stands or moves on a second at every reading.
class BenchClock : public platform::Clock {
public:
    std::int32_t now() override { return stepping ? ++seconds : seconds; }
    std::int64_t milliseconds() override { return static_cast<std::int64_t>(seconds) * 1000; }
    void sleepMs(int) override {}
    int setTime(std::int32_t, std::string*) override { return 1; }
    std::int32_t seconds = kStart;
    bool stepping = false;
};

// The station: 15 satellites, the 99-set file and 400 passes of them.
void writeStation()
{
    bench::writeFile("quorvel.cfg",
                     "siteLatitude=52.21\r\nsiteLongitude=0.09\r\nkepFileName=orbs???n.ele\r\n"
                     "genKepMinElevation=10,10,5,0,0,0,5,10\r\nrotorStop=180\r\n");
    bench::writeFile("orbs280n.ele", bench::elementText99());
    std::string priorities;
    for (int i = 0; i < 15; ++i)
        priorities += std::string(kSatellites[i]) + " " + std::to_string(1 + i % 9) + " 2 0 5 0000-2359\r\n";
    bench::writeFile("quorvel.pri", priorities);
    scheduler::PassList list;
    for (int i = 0; i < scheduler::kMaxPasses; ++i) {
        scheduler::PassRecord pass;
        pass.name = scheduler::shortPassName(kSatellites[i % 15], scheduler::kPassNameLength);
        pass.aos = kStart + 600 + i * 700;
        pass.los = pass.aos + 600;
        pass.maxTime = pass.aos + 300;
        pass.maxElevation = static_cast<std::int16_t>(10 + i % 70);
        pass.priority = static_cast<std::uint8_t>(1 + i % 9);
        if (i % 7 == 0) pass.abortTime = pass.aos + 400;
        list.passes.push_back(pass);
    }
    bench::NullHost nothing(kStart);
    platform::Host host = nothing.host();
    if (scheduler::savePassFile(host, console::ConsoleStyle{}, list, kStart, 0)) std::abort();
}

struct Server {
    Server()
    {
        writeStation();
        transport = std::make_unique<platform::SocketTransport>((std::filesystem::current_path() / "drivers").string());
        drivers = std::make_unique<tracking::WireDrivers>(*transport);
        service = std::make_unique<status::StatusService>(clock, *drivers, status::ServiceSetup{"bench", ".", 0, {}});
        http = std::make_unique<platform::ReadOnlyHttpServer>(
            platform::HttpRoutes{{"/",
                                  [this] {
                                      return platform::HttpAnswer{"text/html", service->pageText()};
                                  }},
                                 {"/status.json", [this] {
                                      return platform::HttpAnswer{"application/json", service->documentText()};
                                  }}});
        port = http->bind("127.0.0.1", 0);
        serving = std::thread([this] { http->serve(); });
    }
    ~Server()
    {
        http->stop();
        serving.join();
    }
    bench::ScratchFolder folder{"quorvel-status-bench"};
    BenchClock clock;
    std::unique_ptr<platform::SocketTransport> transport;
    std::unique_ptr<tracking::WireDrivers> drivers;
    std::unique_ptr<status::StatusService> service;
    std::unique_ptr<platform::ReadOnlyHttpServer> http;
    int port = -1;
    std::thread serving;
};

// One GET on a connection of its own; the bytes of the whole answer.
std::size_t get(int port, const std::string& path)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) std::abort();
    std::size_t total = 0;
    char buffer[65536];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) total += static_cast<std::size_t>(got);
    ::close(fd);
    return total;
}

void request(benchmark::State& state, const std::string& path, bool rebuilt)
{
    static Server server;
    server.clock.stepping = rebuilt;
    std::vector<double> micros;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        bytes = get(server.port, path);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["bytes"] = static_cast<double>(bytes);
}

void pageRebuilt(benchmark::State& state) { request(state, "/", true); }
void documentRebuilt(benchmark::State& state) { request(state, "/status.json", true); }
void pageCached(benchmark::State& state) { request(state, "/", false); }
void documentCached(benchmark::State& state) { request(state, "/status.json", false); }
BENCHMARK(pageRebuilt)->Iterations(1000)->UseRealTime();
BENCHMARK(documentRebuilt)->Iterations(1000)->UseRealTime();
BENCHMARK(pageCached)->Iterations(2000)->UseRealTime();
BENCHMARK(documentCached)->Iterations(2000)->UseRealTime();

}  // namespace
