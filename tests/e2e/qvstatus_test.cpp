// The built qvstatus on a copy of the demo station, asked with curl as an
// operator's browser would be: the JSON's next pass is the one qvpredict
// schedules, bad requests are answered 4xx (or 503 beyond the connections it
// holds) and it goes on serving; and in headless Chromium, whose rendered
// page shows the next pass's row and the sky plot (a screenshot is kept in
// the build tree, artifacts/).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_runs.h"
#include "station/pass_file.h"
#include "support/fakes.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"

namespace quorvel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::int32_t kStart = 1791291660;  // 2026-10-06 13:01:00 UTC, the demo's start
const char* const kCurl = "/usr/bin/curl";
const char* const kChromium = "/usr/bin/chromium";

class QvstatusRuns : public ::testing::Test {
protected:
    QvstatusRuns()
    {
        fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "examples/station", dir.path(), fs::copy_options::recursive);
    }
    // qvstatus on the station folder, its clock started at start; false when it did not say where it serves.
    bool start(std::int32_t start, std::vector<std::string> args = {"--listen", "127.0.0.1:0"})
    {
        args.insert(args.begin(), dir.path().string());
        server = std::make_unique<Background>(
            program("qvstatus"), args,
            std::vector<std::string>{"QUORVEL_START=@" + std::to_string(start),
                                     "QUORVEL_DRIVERS=" + (dir.path() / "no-drivers").string()});
        if (!server->waitFor("serving http://")) return false;
        std::size_t at = server->errors.find("serving http://") + 15;
        base = "http://" + server->errors.substr(at, server->errors.find('/', at) - at);
        return true;
    }
    EndedRun curl(std::vector<std::string> args) { return runExpectingEnd(kCurl, std::move(args), {}, 20000); }
    std::string statusCode(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-s", "-o", "/dev/null", "-w", "%{http_code}"});
        return curl(std::move(args)).output;
    }
    json document()
    {
        EndedRun got = curl({"-s", "-f", base + "/status.json"});
        EXPECT_EQ(got.exitCode, 0) << got.errors;
        return json::parse(got.output, nullptr, false);
    }
    testing::ScratchDir dir;
    std::unique_ptr<Background> server;
    std::string base;
};

// qvpredict's schedule of the station from start, as Quorvel's start-up
// generates it: "aos los maxTime maxElevation name priority abortTime".
std::vector<scheduler::PassRecord> qvpredictSchedule(const fs::path& station, std::int32_t start)
{
    EndedRun run =
        runExpectingEnd(program("qvpredict"), {"schedule", station.string(), std::to_string(start), "24"}, {}, 60000);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<scheduler::PassRecord> passes;
    std::istringstream lines(run.output);
    scheduler::PassRecord pass;
    int maxElevation = 0, priority = 0;
    while (lines >> pass.aos >> pass.los >> pass.maxTime >> maxElevation >> pass.name >> priority >> pass.abortTime) {
        pass.maxElevation = static_cast<std::int16_t>(maxElevation);
        pass.priority = static_cast<std::uint8_t>(priority);
        passes.push_back(pass);
    }
    return passes;
}

TEST_F(QvstatusRuns, TheNextPassIsTheOneQvpredictSchedules)
{
    QUORVEL_SKIP_IF_MISSING(!fs::exists(kCurl), "curl is not installed");
    // The schedule Quorvel would have saved at the demo's start.
    std::vector<scheduler::PassRecord> schedule = qvpredictSchedule(dir.path(), kStart);
    ASSERT_GE(schedule.size(), 5u);
    scheduler::PassList list;
    list.passes = schedule;
    testing::FakeHost fake(kStart);
    platform::Host host = fake.host();
    ASSERT_FALSE(scheduler::savePassFile(host, console::ConsoleStyle{}, list, kStart, 0));

    ASSERT_TRUE(start(kStart)) << server->errors;
    json d = document();
    ASSERT_TRUE(d["next"].is_number()) << d.dump(1);
    const json& next = d["passes"][d["next"].get<std::size_t>()];
    const scheduler::PassRecord& first = schedule.front();
    EXPECT_EQ(next["satellite"], first.name);
    EXPECT_EQ(next["priority"], first.priority);
    EXPECT_EQ(next["aos"]["at"], first.aos);
    EXPECT_EQ(next["max"]["at"], first.maxTime);
    EXPECT_EQ(next["los"]["at"], first.los);
    EXPECT_EQ(next["maxElevation"], first.maxElevation);
    EXPECT_EQ(next["abort"].is_null() ? -1 : next["abort"]["at"].get<std::int32_t>(), first.abortTime);
    EXPECT_EQ(d["passes"].size(), schedule.size());
    EXPECT_EQ(d["clock"]["utc"].get<std::string>().substr(0, 16), "2026-10-06T13:01");
    EXPECT_FALSE(d["skyPlot"]["points"].empty());
}

// One TCP connection that says nothing.
int idleConnection(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(QvstatusRuns, BadRequestsAreRefusedAndServingGoesOn)
{
    QUORVEL_SKIP_IF_MISSING(!fs::exists(kCurl), "curl is not installed");
    ASSERT_TRUE(start(kStart)) << server->errors;
    // 1 MB (curl itself sends no request of more than 1 MiB).
    dir.write("huge-header", "X-Filler: " + std::string(1000000, 'x') + "\n");
    std::string manyHeaders;
    for (int i = 0; i < 2000; ++i) manyHeaders += "X-Header-" + std::to_string(i) + ": " + std::string(64, 'y') + "\n";
    dir.write("many-headers", manyHeaders);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"unknown path", {base + "/index.html"}, "404"},
        {"a 1 MB header", {"-H", "@" + (dir.path() / "huge-header").string(), base + "/"}, "400"},
        {"many headers", {"-H", "@" + (dir.path() / "many-headers").string(), base + "/"}, "400"},
        {"up out of the root", {"--path-as-is", base + "/../quorvel.cfg"}, "400"},
        {"dots inside", {"--path-as-is", base + "/status.json/../../pass.txt"}, "400"},
        {"dots encoded", {"--path-as-is", base + "/%2e%2e/quorvel.cfg"}, "400"},
        {"a 20 kB path", {base + "/" + std::string(20000, 'a')}, "431"},
        {"a POST", {"-X", "POST", "--data", "x=1", base + "/status.json"}, "405"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusCode(c.args), c.code) << c.what;
        EXPECT_EQ(statusCode({base + "/status.json"}), "200") << "after " << c.what;
    }

    // Connections that say nothing hold the workers; beyond the bound the
    // next one is told at once that the server is busy, and once they go
    // the page is served again.
    int port = std::stoi(base.substr(base.rfind(':') + 1));
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) idle.push_back(idleConnection(port));
    EXPECT_EQ(statusCode({"-m", "4", base + "/"}), "503");
    for (int fd : idle) ::close(fd);
    std::string code;
    for (std::int64_t end = nowMs() + 10000; code != "200" && nowMs() < end;)
        code = statusCode({"-m", "4", base + "/"});
    EXPECT_EQ(code, "200");
    EXPECT_TRUE(server->running());
}

TEST_F(QvstatusRuns, AnotherAddressThanTheLoopbackIsSaidToBeVisible)
{
    ASSERT_TRUE(start(kStart, {"--listen", "0.0.0.0:0"})) << server->errors;
    EXPECT_NE(server->errors.find("qvstatus: the page is visible to the network at 0.0.0.0:"), std::string::npos)
        << server->errors;
}

// Chromium as the test's browser: headless, no sandbox (CI runs as root),
// nothing fetched by Chromium itself, a profile of its own.
EndedRun chromium(const fs::path& profile, std::vector<std::string> args)
{
    std::vector<std::string> flags{"--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.string()};
    flags.insert(flags.end(), args.begin(), args.end());
    return runExpectingEnd(kChromium, flags, {"HOME=" + profile.string()}, 90000);
}

TEST_F(QvstatusRuns, ChromiumShowsTheNextPassAndTheSkyPlot)
{
    QUORVEL_SKIP_IF_MISSING(!fs::exists(kChromium), "chromium is not installed");
    // 13:04, in the demo's first pass (AO-07, 13:03:21 to 13:08:36).
    ASSERT_TRUE(start(kStart + 180)) << server->errors;
    EndedRun dom = chromium(dir.path() / "profile-dom", {"--dump-dom", base + "/"});
    ASSERT_TRUE(dom.ended);
    ASSERT_EQ(dom.exitCode, 0) << dom.errors;
    std::size_t row = dom.output.find("<tr id=\"pass-0\" class=\"due\">");
    ASSERT_NE(row, std::string::npos) << dom.output;
    std::string firstRow = dom.output.substr(row, dom.output.find("</tr>", row) - row);
    EXPECT_NE(firstRow.find("<td>ao-07</td>"), std::string::npos) << firstRow;
    EXPECT_NE(firstRow.find("<td>13:03:21</td>"), std::string::npos) << firstRow;
    EXPECT_NE(dom.output.find("<svg id=\"skyplot\""), std::string::npos);
    EXPECT_NE(dom.output.find("<polyline class=\"path\" points=\""), std::string::npos);
    EXPECT_NE(dom.output.find("<circle class=\"now\""), std::string::npos);  // the satellite, mid-pass
    EXPECT_NE(dom.output.find("<svg id=\"timeline\""), std::string::npos);

    fs::path artifacts = fs::path(QUORVEL_BIN_DIR) / "artifacts";
    fs::create_directories(artifacts);
    for (const auto& [name, size] :
         {std::pair{"qvstatus-1280x800.png", "1280,800"}, {"qvstatus-phone.png", "390,844"}}) {
        fs::path shot = artifacts / name;
        fs::remove(shot);
        EndedRun taken = chromium(
            dir.path() / (std::string("profile-") + name),
            {"--hide-scrollbars", "--window-size=" + std::string(size), "--screenshot=" + shot.string(), base + "/"});
        EXPECT_EQ(taken.exitCode, 0) << taken.errors;
        std::ifstream png(shot, std::ios::binary);
        char signature[8] = {};
        png.read(signature, sizeof signature);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG") << shot;
    }
    EXPECT_TRUE(server->running());
}

}  // namespace
}  // namespace quorvel::e2e
