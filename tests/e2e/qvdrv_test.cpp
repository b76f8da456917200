// The built qvdrv with Vantorel and the callers' socket side: the private
// folder, the chain with and without FlipDRV, both answers to Vantorel's
// question, a rotctld stand-in that goes away and comes back, and, where
// Hamlib is installed, its dummy rotator moved by a RotorDRV call and a
// whole station: Quorvel handing a pass to OrbitDRV, which steers the dummy
// rotator and tunes the dummy radio, and Quorvel steering it with key a.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/driver_socket.h"
#include "program_runs.h"
#include "station/pass_file.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"
#include "tracking/driver_headers.h"
#include "tracking/driver_wire.h"

namespace quorvel::e2e {
namespace {

// A program given input on its standard input; its standard output and exit code.
Outcome runWithInput(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& input)
{
    // Close-on-exec keeps the child from inheriting the parent's own pipe ends. If it held in[1]
    // itself, its standard input would never reach end of file.
    int in[2], out[2];
    Outcome outcome;
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return outcome;
    pid_t pid = spawn(path, args, env, in[0], out[1], 2);
    // The child's ends are given up here before the read loop, which would otherwise wait for
    // ever: read returns 0 only when nobody holds out[1] any more.
    close(in[0]);
    close(out[1]);
    // The whole input goes in before any output is read. That works for the one-line answers used
    // here, which fit a pipe's buffer whether or not the child is reading yet.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) outcome.output = "write failed";
    close(in[1]);
    char buffer[1024];
    ssize_t got;
    // Output is drained to end of file before waitpid. Waiting first would hang on a child that
    // writes more than the pipe holds.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so it gives -1, which no normal exit can return.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// RotorDRV tracking on and a new target, as command n sends them.
void aim(platform::Drivers& drivers, std::uint16_t azimuth, std::uint16_t elevation)
{
    drivers.call(0x63, platform::driverCall(0x09, 1));
    platform::DriverRegisters target = platform::driverCall(0x04);
    target.dx = azimuth;
    target.cx = elevation;
    drivers.call(0x63, target);
}

// Each test gets a fresh object and so its own scratch folder. The daemon, Vantorel and the
// transports in the tests meet through the one path that folder() gives, by QUORVEL_DRIVERS or
// directly.
class QvdrvRuns : public ::testing::Test {
protected:
    // This names the folder but does not create it. Tests that listen there themselves, or start
    // with a wrong mode, create it first.
    std::string folder() const { return (dir.path() / "drivers").string(); }
    std::vector<std::string> env() const { return {"QUORVEL_DRIVERS=" + folder()}; }
    std::unique_ptr<Background> start(const std::vector<std::string>& args)
    {
        auto daemon = std::make_unique<Background>(program("qvdrv"), args, env());
        // Callers connect as soon as this returns, so it waits until the daemon says it is
        // serving. A failed wait is recorded, but the test goes on with the daemon it got.
        EXPECT_TRUE(daemon->waitFor("serving vector")) << daemon->errors;
        return daemon;
    }
    Outcome vantorel(const std::vector<std::string>& args, const std::string& input = "")
    {
        return runWithInput(program("vantorel"), args, env(), input);
    }
    testing::ScratchDir dir;
};

// The tests compare Vantorel's whole output with these, so spaces and line ends count. The
// question has no newline because the answer is typed after it. Both are std::string so that + can
// join them to literals.
const std::string kBanner = "Vantorel version 0.6\n";
const std::string kQuestion = "I can't find FlipDRV.  Shall I proceed anyway? (y/N) ";

TEST_F(QvdrvRuns, VantorelWithFlipDrvBelowAndAboveOrbitDrv)
{
    for (const char* chain : {"flip,rotor+orbit", "rotor+orbit,flip"}) {
        // The daemon belongs to the loop body, so the first is destroyed before the second starts
        // on the same folder, where a second live qvdrv is refused.
        auto daemon = start({"--chain", chain});
        Outcome on = vantorel({"on"});
        EXPECT_EQ(on.exitCode, 0);
        EXPECT_EQ(on.output, kBanner + "Flip mode is: inverted.\n") << chain;
        EXPECT_TRUE(daemon->waitFor("flip mode on"));
        // With no argument Vantorel reports the mode without changing it, so this shows that the
        // "on" before it stayed in the daemon. The next line shows that capitals are taken too.
        EXPECT_EQ(vantorel({}).output, kBanner + "Flip mode is: inverted.\n");
        EXPECT_EQ(vantorel({"OFF"}).output, kBanner + "Flip mode is: normal.\n");
    }
}

TEST_F(QvdrvRuns, VantorelWithoutFlipDrvAsksFirst)
{
    // No daemon has been started yet, so Vantorel gives up without asking its question. Output and
    // exit code are taken from two separate runs.
    EXPECT_EQ(vantorel({"on"}).output, kBanner + "No RotorDRV is installed.  Can't Vantorel without one!\n");
    EXPECT_EQ(vantorel({"on"}).exitCode, 1);
    auto daemon = start({"--chain", "rotor+orbit", "--vector", "60h"});
    // The vector is named twice, as 60h to qvdrv and as 60 in it.ini, and the two must agree. That
    // the question appears at all, instead of the "No RotorDRV" line, shows that the driver was
    // found.
    dir.write("it.ini", "kct_int_number=60\r\n");
    // Declining ends the run after the question, with no mode line, and still counts as success.
    Outcome no = vantorel({"on"}, "n\n");
    EXPECT_EQ(no.exitCode, 0);
    EXPECT_EQ(no.output, kBanner + kQuestion);
    Outcome yes = vantorel({"on"}, "y\n");
    EXPECT_EQ(yes.exitCode, 0);
    EXPECT_EQ(yes.output, kBanner + kQuestion + "Flip mode is: normal.\n");  // nobody owns 7Fh and 7Eh
}

TEST_F(QvdrvRuns, RefusesAFolderOthersCanReachAndASecondDaemon)
{
    std::filesystem::create_directories(folder());
    // The mode is set by chmod and not left to create_directories, whose result depends on the
    // umask of whoever runs the tests.
    chmod(folder().c_str(), 0755);
    // Daemons that are meant to end are made directly: start() would record a failure when no
    // "serving vector" line comes.
    Background open(program("qvdrv"), {}, env());
    EXPECT_EQ(open.wait(), 1);
    EXPECT_NE(open.errors.find("open to other users"), std::string::npos) << open.errors;

    chmod(folder().c_str(), 0700);
    // This daemon stays alive to the end of the test, so the second one meets a folder in use.
    auto first = start({});
    Background second(program("qvdrv"), {}, env());
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.errors.find("another qvdrv"), std::string::npos) << second.errors;
    struct stat info;
    ASSERT_EQ(lstat(platform::driverSocketPath(folder(), 0x63).c_str(), &info), 0);
    // The mask takes off the file type bits. What is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The chain must be written rotor+orbit; a comma between these two is refused. Exit code 2
    // sets a bad argument apart from the 1 of the refusals above, even though the first daemon is
    // still running.
    Background bad(program("qvdrv"), {"--chain", "rotor,orbit"}, env());
    EXPECT_EQ(bad.wait(), 2);
}

// Real devices keep real time: on a fast program clock the Hamlib links are
// refused with a line that says why, before anything is opened.
TEST_F(QvdrvRuns, AFastClockRefusesTheHamlibLinks)
{
    std::vector<std::string> fast = env();
    fast.push_back("QUORVEL_SPEED=60");
    // The inner lists name their type because a range-for over a braced list has to deduce one
    // element type, which bare inner braces do not give. The second case has no --rotor, so the
    // radio link alone must be refused too.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--rotor", "rotctld"}, std::vector<std::string>{"--rigctld", "localhost:4532"}}) {
        EndedRun run = runExpectingEnd(program("qvdrv"), args, fast, 10000);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_NE(run.errors.find("keeps real time; only the simulated rotor runs at that speed"), std::string::npos)
            << run.errors;
    }
}

TEST_F(QvdrvRuns, HelpWarnsOfFlipDrvAboveOrbitDrv)
{
    // The warning quotes the signature that CallerSeesTheDaemonsChain reads from the top of such a
    // chain, so the two tests change together.
    EndedRun help = runExpectingEnd(program("qvdrv"), {"--help"}, env(), 10000);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Quorvel's detection sees \"RotorDRV+FlipDRV\" on top and does not find OrbitDRV"),
              std::string::npos)
        << help.output;
    for (const char* option : {"--vector", "--chain", "--rotor", "--slew", "--park", "--rotctld", "--az-range",
                               "--el-range", "--rigctld", "--downlink", "--uplink"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST_F(QvdrvRuns, CallersSideAnswersAtOnceWithoutADaemonAndBacksOffFromASilentOne)
{
    // The folder exists with the right mode but holds no socket yet, so the first question fails
    // at the connection, not at a time-out.
    std::filesystem::create_directories(folder());
    chmod(folder().c_str(), 0700);
    platform::SocketTransport transport(folder());
    tracking::WireDrivers drivers(transport);
    EXPECT_EQ(drivers.vectorAddress(0x63), 0u);  // nothing there

    std::string why;
    // The kernel completes a connection into the listener's queue without an accept, so the caller
    // connects and sends, and then waits for an answer that does not come.
    int silent = platform::listenForDriverCalls(folder(), 0x63, why);  // takes calls, never answers
    ASSERT_GE(silent, 0) << why;
    EXPECT_EQ(drivers.vectorAddress(0x63), 0u);
    EXPECT_EQ(drivers.call(0x63, platform::driverCall(0x00)).ax, 0);
    // The time-out made the drivers not resident: the second call never connected.
    int accepted = 0;
    while (accept(silent, nullptr, nullptr) >= 0) ++accepted;
    // One connection is in the queue for two calls. The counting loop can end only because accept
    // fails on an empty queue, so it depends on listenForDriverCalls giving a non-blocking socket.
    EXPECT_EQ(accepted, 1);
    close(silent);
}

// Callers that connect and never call take no place for long: a new caller
// gets in when every place is taken, and an idle connection is closed.
TEST_F(QvdrvRuns, IdleCallersNeverLockOutANewOne)
{
    std::filesystem::create_directories(folder());
    chmod(folder().c_str(), 0700);
    std::string why;
    int listener = platform::listenForDriverCalls(folder(), 0x63, why);
    ASSERT_GE(listener, 0) << why;
    volatile std::sig_atomic_t stop = 0;
    // The thread works on this function's locals by reference, so it has to be joined before they
    // go. The handler gives one fixed answer to whatever it is asked, since the test is about
    // getting in.
    std::thread serving([&] {
        platform::serveDriverCalls(
            listener, [](std::string_view) { return std::string("OK 00000000"); }, [] {}, 20, stop, 300);
    });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = platform::driverSocketPath(folder(), 0x63);
    // snprintf cuts a path that is too long for sun_path and still ends it with a null byte.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    std::vector<int> idle;
    // These 24 connect and send nothing. They stay open until the end of the test, so a place can
    // come free only if the server closes one itself.
    for (int i = 0; i < 24; ++i) {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        idle.push_back(fd);
    }
    platform::SocketTransport transport(folder(), 2000);
    std::string answer;
    // The daemon may not have taken the idle ones off its queue yet.
    EXPECT_TRUE(testing::eventually([&] { return transport.exchange(0x63, "VECTOR", answer); }));
    EXPECT_EQ(answer, "OK 00000000");
    // The last idle one, let in, is closed after the idle time.
    pollfd closing{idle.back(), POLLIN, 0};
    // A close by the server makes the socket readable. Waiting up to 5 s for that leaves a slow
    // machine time.
    ASSERT_EQ(poll(&closing, 1, 5000), 1);
    char byte = 0;
    // A result of 0 is the other side's close; data would give 1. MSG_DONTWAIT turns a wrong
    // wake-up into a failed check instead of a hang.
    EXPECT_EQ(recv(idle.back(), &byte, 1, MSG_DONTWAIT), 0);
    // The server has to leave its loop and be joined before the listener is closed, because it
    // uses that descriptor until it returns.
    stop = 1;
    serving.join();
    for (int fd : idle) close(fd);
    close(listener);
}

TEST_F(QvdrvRuns, CallerSeesTheDaemonsChain)
{
    // A chain is written from the bottom up: here flip comes last and so sits on top, where the
    // vector points.
    auto daemon = start({"--chain", "rotor+orbit,flip", "--slew", "1000,1000"});
    platform::SocketTransport transport(folder(), 2000);  // a loaded test machine
    tracking::WireDrivers drivers(transport);
    tracking::ChainWalk walk = tracking::walkRotorChain(drivers, 0x63);
    EXPECT_TRUE(walk.flipFound);
    platform::FarAddress top = drivers.vectorAddress(0x63);
    EXPECT_EQ(tracking::handlerSignature(drivers, 0x63, top), "RotorDRV+FlipDRV");
    // A signature is 16 characters. "RotorDRV+FlipDRV" fits exactly, while "RotorDRV+OrbitDRV" has
    // 17 and loses its last letter.
    EXPECT_EQ(tracking::handlerSignature(drivers, 0x63, tracking::previousHandler(drivers, 0x63, top)),
              "RotorDRV+OrbitDR");
    // An azimuth of 400 is past a full turn. The check is just that tracking goes on, not where
    // the rotor ends up.
    aim(drivers, 400, 45);
    EXPECT_TRUE(daemon->waitFor("RotorDRV tracking on"));
}

// A TCP socket bound on 127.0.0.1 at the port (0: any free one), which bound gets.
int loopbackSocket(int port, int& bound)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    // After a bind to port 0 the address still holds 0, so the port that the system chose has to
    // be asked for. The socket is bound but not yet listening, and the caller owns it.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    bound = ntohs(address.sin_port);
    return fd;
}

// rotctld's network protocol, enough of it: P sets, p reads, S stops.
class RotctldStandIn {
public:
    explicit RotctldStandIn(int port = 0)
    {
        // The socket listens before the constructor returns, so a client may connect as soon as it
        // has the port, even if the thread has not reached accept.
        listener_ = loopbackSocket(port, port_);
        listen(listener_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~RotctldStandIn()
    {
        // The order matters: stop_ is set first, then shutdown wakes a thread waiting in accept,
        // and the listener is closed once the thread is done with it. A thread busy with a client
        // sees stop_ after that client's next bytes or hang-up.
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }
    // The serving thread writes these and the test thread reads them while it runs, hence the
    // atomics.
    std::atomic<int> targets{0};
    std::atomic<double> azimuth{0}, elevation{0};

private:
    void serve()
    {
        while (!stop_) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            // TCP keeps no line borders: one read may bring half a line or several. Whole lines
            // are cut off the front and the rest waits here for the next read. It starts empty for
            // each client, so a broken-off line does not leak into the next connection.
            std::string pending;
            char buffer[256];
            ssize_t got;
            while (!stop_ && (got = recv(client, buffer, sizeof buffer, 0)) > 0) {
                pending.append(buffer, static_cast<std::size_t>(got));
                std::size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    std::string line = pending.substr(0, end), reply = "RPRT 0\n";
                    pending.erase(0, end + 1);
                    double az = 0, el = 0;
                    if (std::sscanf(line.c_str(), "P %lf %lf", &az, &el) == 2) {
                        // The position is stored before the count goes up. A test that sees
                        // targets above 0 therefore reads the azimuth and elevation of that target
                        // and not the starting zeros.
                        azimuth = az;
                        elevation = el;
                        ++targets;
                    } else if (line == "p") {
                        // The last target comes back as the present position, so this rotator
                        // arrives at once. After "P 120 45" the reply to p is 120.000000 and
                        // 45.000000 on two lines.
                        reply = std::to_string(azimuth.load()) + "\n" + std::to_string(elevation.load()) + "\n";
                    }
                    // Without MSG_NOSIGNAL, a client that has just hung up would end the whole
                    // test program with SIGPIPE.
                    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            close(client);
        }
    }
    int listener_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(QvdrvRuns, RotctldThatGoesAwayAndComesBack)
{
    auto standIn = std::make_unique<RotctldStandIn>();
    int port = standIn->port();
    auto daemon = start({"--rotor", "rotctld", "--rotctld", "127.0.0.1:" + std::to_string(port)});
    EXPECT_TRUE(daemon->waitFor("rotctld link up"));
    platform::SocketTransport transport(folder(), 2000);
    tracking::WireDrivers drivers(transport);
    aim(drivers, 120, 45);
    EXPECT_TRUE(daemon->waitUntil([&] { return standIn->targets > 0; }));
    EXPECT_DOUBLE_EQ(standIn->azimuth, 120);
    EXPECT_DOUBLE_EQ(standIn->elevation, 45);

    standIn.reset();
    EXPECT_TRUE(daemon->waitFor("rotctld link lost")) << daemon->errors;
    // Bit 40h of al is clear while the link is down and set again at the end of the test, once the
    // rotor answers.
    EXPECT_EQ(drivers.call(0x63, platform::driverCall(0x00)).al() & 0x40, 0);  // "R": the rotor does not answer
    standIn = std::make_unique<RotctldStandIn>(port);
    EXPECT_TRUE(daemon->waitFor("rotctld link back")) << daemon->errors;
    EXPECT_TRUE(daemon->waitUntil([&] { return standIn->targets > 0; }));
    EXPECT_DOUBLE_EQ(standIn->azimuth, 120);  // the target goes out again
    EXPECT_NE(drivers.call(0x63, platform::driverCall(0x00)).al() & 0x40, 0);
}

}  // namespace
}  // namespace quorvel::e2e

namespace quorvel::e2e {
namespace {

int freePort()
{
    int port = 0;
    // Port 0 lets the system pick, and the close gives the port back. Nothing holds it after that,
    // so the caller should start its server on it right away.
    close(loopbackSocket(0, port));
    return port;
}

// How often a test asks Hamlib's dummy rotator or radio (each question starts rotctl or rigctl).
constexpr int kRigPollMs = 100;

// rotctl's position of Hamlib's dummy rotator behind rotctld; false when it does not answer.
bool dummyPosition(const std::string& at, double& azimuth, double& elevation)
{
    EndedRun run = runExpectingEnd("/usr/bin/rotctl", {"-m", "2", "-r", at, "p"}, {}, 5000);
    // %lf skips line breaks as well as blanks, so one pattern reads the two lines that rotctl
    // prints.
    return run.exitCode == 0 && std::sscanf(run.output.c_str(), "%lf %lf", &azimuth, &elevation) == 2;
}

TEST_F(QvdrvRuns, HamlibDummyRotatorFollowsARotorDrvCall)
{
    QUORVEL_SKIP_IF_MISSING(access("/usr/bin/rotctld", X_OK) != 0 || access("/usr/bin/rotctl", X_OK) != 0,
                            "Hamlib's rotctld and rotctl are not installed (scripts/install-deps)");
    std::string at = "127.0.0.1:" + std::to_string(freePort());
    Background rotctld("/usr/bin/rotctld", {"-m", "1", "-T", "127.0.0.1", "-t", at.substr(at.find(':') + 1)}, {});
    double azimuth = -1, elevation = -1;
    // rotctld needs a moment to listen. Waiting for its first answer means that qvdrv finds it
    // there and logs the link as up.
    ASSERT_TRUE(rotctld.waitUntil([&] { return dummyPosition(at, azimuth, elevation); }, kWaitLimitMs, kRigPollMs))
        << rotctld.errors;
    auto daemon = start({"--chain", "rotor+orbit", "--rotor", "rotctld", "--rotctld", at});
    EXPECT_TRUE(daemon->waitFor("rotctld link up")) << daemon->errors;
    platform::SocketTransport transport(folder(), 2000);
    tracking::WireDrivers drivers(transport);
    aim(drivers, 14, 7);
    // The result of this wait is not checked: on a time-out, the EXPECT_NEAR lines below fail and
    // show how far the rotator got.
    rotctld.waitUntil(
        [&] {
            return dummyPosition(at, azimuth, elevation) && std::fabs(azimuth - 14) < 1 && std::fabs(elevation - 7) < 1;
        },
        kWaitLimitMs, kRigPollMs);
    EXPECT_NEAR(azimuth, 14, 1);
    EXPECT_NEAR(elevation, 7, 1);
    platform::DriverRegisters now;
    // The answer is stored inside the condition, so the last one read is still in now for the
    // checks below, azimuth in bx and elevation in ax.
    rotctld.waitUntil([&] { return (now = drivers.call(0x63, platform::driverCall(0x03))).bx == 14; });
    EXPECT_EQ(now.bx, 14);  // RotorDRV reads back what rotctld reports
    EXPECT_EQ(now.ax, 7);
}

// ---- Quorvel steering Hamlib's dummy rotator and tuning its dummy radio ----

// XW-2C of the 2024 element file over the default station: up from
// 13:10:49 to 13:18:49 UTC on 2024-12-02; 40 s after AOS it stands low in
// the north-east (az 43, el 3), a few seconds' slew from the dummy
// rotator's 0, 0, and moves slowly there.
constexpr std::int32_t kPassAos = 1733145049, kPassLos = 1733145529;
// This is 13:11:29 UTC, which leaves 440 s of the 480 s pass, so the satellite does not set while
// the tests wait.
constexpr std::int32_t kPassStart = kPassAos + 40;
constexpr std::int64_t kDownlinkHz = 437200000;
constexpr double kLightKmPerSecond = 299792.458;
// One ten-millionth of the downlink: 43.72 Hz at 437.2 MHz, the shift that about 0.03 km/s of
// range rate makes.
constexpr double kDownlinkToleranceHz = 10.0 * static_cast<double>(kDownlinkHz) / 1e8;

// Angles are in degrees. The range rate is in km/s and positive when the satellite moves away,
// which the Doppler formula in radioFollows relies on.
struct SkyState {
    double azimuth = 0, elevation = 0, rangeRate = 0;
};

bool hamlibInstalled()
{
    for (const char* tool : {"rotctld", "rotctl", "rigctld", "rigctl"})
        if (access((std::string("/usr/bin/") + tool).c_str(), X_OK) != 0) return false;
    return true;
}

// The dummy radio's frequency in Hz; 0 when rigctl gets no answer.
std::int64_t dummyFrequency(const std::string& at)
{
    EndedRun run = runExpectingEnd("/usr/bin/rigctl", {"-m", "2", "-r", at, "f"}, {}, 5000);
    // atoll gives 0 for text without a number, so unreadable output counts as no answer, just like
    // a failed run.
    return run.exitCode == 0 ? std::atoll(run.output.c_str()) : 0;
}

scheduler::PassRecord passOf(const char* name, std::int32_t aos, std::int32_t los, int maxElevation)
{
    scheduler::PassRecord p;
    p.aos = aos;
    p.los = los;
    // Half the length is added to the start because aos + los does not fit 32 bits: for XW-2C it
    // would be 3466290578, above the limit of 2147483647. This way the middle comes out as
    // 1733145289.
    p.maxTime = aos + (los - aos) / 2;
    p.maxElevation = static_cast<std::int16_t>(maxElevation);
    p.name = name;
    p.priority = 5;
    return p;
}

class HamlibStation : public QvdrvRuns {
protected:
    // The work is in startStation so that a derived fixture can override SetUp and bring its own
    // rotator port.
    void SetUp() override { startStation(0); }

    // rotctld's dummy rotator, or (rotatorPort not 0) a stand-in already
    // listening there; rigctld's dummy radio; qvdrv on both; the station.
    void startStation(int rotatorPort)
    {
        QUORVEL_SKIP_IF_MISSING(!hamlibInstalled(), "Hamlib's rotctld, rotctl, rigctld and rigctl are not installed");
        QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
        rotAt = "127.0.0.1:" + std::to_string(rotatorPort != 0 ? rotatorPort : freePort());
        rigAt = "127.0.0.1:" + std::to_string(freePort());
        if (rotatorPort == 0)
            rotctld = std::make_unique<Background>(
                "/usr/bin/rotctld", std::vector<std::string>{"-m", "1", "-T", "127.0.0.1", "-t", port(rotAt)},
                std::vector<std::string>{});
        rigctld = std::make_unique<Background>(
            "/usr/bin/rigctld", std::vector<std::string>{"-m", "1", "-T", "127.0.0.1", "-t", port(rigAt)},
            std::vector<std::string>{});
        double azimuth = 0, elevation = 0;
        ASSERT_TRUE(rigctld->waitUntil(
            [&] {
                return (rotatorPort != 0 || dummyPosition(rotAt, azimuth, elevation)) && dummyFrequency(rigAt) != 0;
            },
            kWaitLimitMs, kRigPollMs))
            << "Hamlib's dummy rotator or radio does not answer";
        daemon = start({"--chain", "rotor+orbit", "--rotor", "rotctld", "--rotctld", rotAt, "--rigctld", rigAt,
                        "--downlink", std::to_string(kDownlinkHz)});
        // Either line shows that qvdrv has tried the rotator, so the tests start from a known link
        // state.
        ASSERT_TRUE(daemon->waitFor(rotatorPort == 0 ? "rotctld link up" : "rotctld not answering")) << daemon->errors;
        std::filesystem::create_directories(station());
        dir.write("station/quorvel.cfg",
                  "exitToTrack=1\r\nswapType=16\r\npassMessageStartDelay=100\r\nsortGenThreshold=0\r\nbeepMode=0\r\n"
                  "numberBeepCycles=1\r\nKCTdisableDelay=0\r\norbitdrvTrackOnExit=1\r\n");
        dir.write("station/quorvel.pri", "xw-2c 5 3 1 0 0000-2359\r\ngomx-1 5 3 1 0 0000-2359\r\n");
        std::filesystem::copy_file(std::filesystem::path(QUORVEL_TEST_DATA) / "tle-amateur-2024.txt",
                                   station() / "orbs339n.ele");
        // This comes last because qvpredict reads the element file copied just above. It covers 66
        // seconds, from 5 before the start to 60 after it, and rotorFollows passes over readings
        // outside them.
        states = predicted("xw-2c", kPassStart - 5, kPassStart + 60);
    }

    static std::string port(const std::string& at) { return at.substr(at.find(':') + 1); }
    std::filesystem::path station() const { return dir.path() / "station"; }

    void writePasses(bool withTheSteeredPass)
    {
        std::string text =
            "Quorvel Version 1.970 pass file, time is UTC+0\r\n" + std::string(scheduler::kPassFileHeading);
        // Without this pass the next one is GOMX-1's, 5677 s after kPassStart. Quorvel then has
        // nothing to hand over and stays on its screen, where the key test needs it.
        if (withTheSteeredPass) text += scheduler::formatPassLine(passOf("xw-2c", kPassAos, kPassLos, 12));
        text += scheduler::formatPassLine(passOf("gomx-1", 1733150766, 1733151525, 79));
        dir.write("station/pass.txt", text);
    }

    // qvpredict's state of the satellite for every second of [from, to].
    std::map<std::int32_t, SkyState> predicted(const std::string& name, std::int32_t from, std::int32_t to)
    {
        std::vector<std::string> args{"state", (station() / "orbs339n.ele").string(), name};
        for (std::int32_t t = from; t <= to; ++t) args.push_back(std::to_string(t));
        Outcome run = runWithoutTerminal(program("qvpredict"), args, {"TZ=UTC"});
        std::map<std::int32_t, SkyState> found;
        std::istringstream lines(run.output);
        std::string line;
        while (std::getline(lines, line)) {
            std::int32_t t = 0;
            SkyState s;
            double range = 0;
            // All five numbers must be there, so other output lines are passed over. The range is
            // read just to reach the range rate behind it.
            if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf", &t, &s.azimuth, &s.elevation, &range, &s.rangeRate) ==
                5)
                found[t] = s;
        }
        // Both ends count, hence the + 1: from 5 before to 60 after makes 66 entries. A missing
        // second fails here instead of showing up later as a rotor or radio that does not follow.
        EXPECT_EQ(found.size(), static_cast<std::size_t>(to - from + 1)) << run.output;
        return found;
    }

    void startQuorvel(std::int32_t clock)
    {
        std::ostringstream lines;
        lines << "cd '" << station().string() << "'\n"
              << "QUORVEL_DRIVERS='" << folder() << "' QUORVEL_START=@" << clock << " TZ=UTC '" << QUORVEL_BIN_DIR
              << "/quorvel'";
        // Time is taken before the pane starts, so clockSecond runs ahead of Quorvel's own clock
        // by however long the program takes to start.
        startedMs = nowMs();
        startedAt = clock;
        tmux = testing::runInPane(dir.path(), lines.str());
        ASSERT_TRUE(tmux);
    }
    // The program clock's second now (Quorvel hands its time to OrbitDRV).
    std::int32_t clockSecond() const { return startedAt + static_cast<std::int32_t>((nowMs() - startedMs) / 1000); }

    // Once the rotor has caught up, twice in a row within 2 degrees of the
    // predicted place for the second it was read in (20 s at most).
    ::testing::AssertionResult rotorFollows()
    {
        int close = 0;
        std::string last;
        bool followed = rotctld->waitUntil(
            [&] {
                double azimuth = 0, elevation = 0;
                // The second is read before rotctl is run, since starting it takes time during
                // which the clock moves on.
                std::int32_t second = clockSecond();
                // A reading without an answer or a prediction neither adds to the row nor breaks
                // it.
                if (!dummyPosition(rotAt, azimuth, elevation) || !states.count(second)) return false;
                const SkyState& sky = states.at(second);
                // Plain differences do not join 359 to 0 degrees, so this suits a stretch of sky
                // away from north, such as azimuth 43.
                bool near = std::fabs(azimuth - sky.azimuth) < 2 && std::fabs(elevation - sky.elevation) < 2;
                // One near reading may be the rotor sweeping past on its way, so a miss sets the
                // count back and two in a row are needed.
                close = near ? close + 1 : 0;
                last = "rotor " + std::to_string(azimuth) + ", " + std::to_string(elevation) + "; predicted " +
                       std::to_string(sky.azimuth) + ", " + std::to_string(sky.elevation);
                return close >= 2;
            },
            20000, kRigPollMs);
        if (followed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << last;
    }

    // The dummy radio on the satellite's Doppler-shifted downlink for a
    // second about the program clock's, by qvpredict's range rate (10 s at most).
    ::testing::AssertionResult radioFollows(const std::map<std::int32_t, SkyState>& sky)
    {
        std::string last = "no answer from rigctl";
        bool tuned = rigctld->waitUntil(
            [&] {
                // The reading falls somewhere between these two times, because rigctl has to start
                // and ask first.
                std::int32_t before = clockSecond();
                std::int64_t hz = dummyFrequency(rigAt);
                std::int32_t after = clockSecond();
                if (hz == 0) return false;
                last = std::to_string(hz) + " Hz about second " + std::to_string(before);
                // The window allows for a setting made slightly earlier and for the two clocks'
                // offset: if before and after are both second 100, then 98 to 101 are tried.
                for (std::int32_t second = before - 2; second <= after + 1; ++second) {
                    auto at = sky.find(second);
                    if (at == sky.end()) continue;
                    // An approaching satellite has a negative range rate and is heard higher: at
                    // -6 km/s the 437200000 Hz downlink is expected at about 437208750 Hz.
                    double expected = static_cast<double>(kDownlinkHz) * (1 - at->second.rangeRate / kLightKmPerSecond);
                    // The second condition keeps a radio left on the unshifted downlink from
                    // passing when the shift is small. 1000 Hz corresponds to about 0.7 km/s.
                    if (std::fabs(static_cast<double>(hz) - expected) < kDownlinkToleranceHz &&
                        std::fabs(static_cast<double>(hz - kDownlinkHz)) > 1000)
                        return true;
                    last += "; " + std::to_string(second) + " expects " + std::to_string(expected);
                }
                return false;
            },
            10000, kRigPollMs);
        if (tuned) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << last;
    }

    std::string rotAt, rigAt;
    // Members are destroyed in reverse order, so qvdrv's object goes before those of the two
    // Hamlib servers it is linked to.
    std::unique_ptr<Background> rotctld, rigctld, daemon;
    std::unique_ptr<testing::TmuxSession> tmux;
    // XW-2C alone, around kPassStart. Tests of another satellite or time need their own call of
    // predicted.
    std::map<std::int32_t, SkyState> states;
    std::int64_t startedMs = 0;
    std::int32_t startedAt = 0;
};

TEST_F(HamlibStation, PassHandedToOrbitDrvSteersTheRotorAndTunesTheRadio)
{
    writePasses(true);
    startQuorvel(kPassStart);
    // Quorvel has to end with 0 first. From here on it is gone, so the moves checked below are the
    // daemon's own work.
    ASSERT_EQ(testing::paneExitStatus(dir.path(), *tmux), 0) << dir.read("station/pass.txt") << daemon->errors;
    EXPECT_TRUE(daemon->waitFor("OrbitDRV tracking on")) << daemon->errors;
    EXPECT_TRUE(rotorFollows());
    EXPECT_TRUE(radioFollows(states));
    EXPECT_TRUE(daemon->waitFor("OrbitDRV tuned for second")) << daemon->errors;  // the first setting is logged
}

TEST_F(HamlibStation, KeyATracksWithRotorDrvFromQuorvel)
{
    writePasses(false);
    startQuorvel(kPassStart);
    // The key is sent once the screen is drawn, and the name once its prompt is there, so that no
    // input arrives before Quorvel asks for it.
    ASSERT_TRUE(testing::paneShows(*tmux, "Next:")) << tmux->capture();
    tmux->sendKeys("a");
    ASSERT_TRUE(testing::paneShows(*tmux, "Enter satellite to track w/ RotorDRV")) << tmux->capture();
    tmux->sendKeys("xw-2c");
    tmux->sendKeys("Enter");
    // Quorvel is still running here, unlike in the hand-over test, because with key a it does the
    // steering itself.
    EXPECT_TRUE(rotorFollows());
    EXPECT_TRUE(testing::paneShows(*tmux, "    xw-2c")) << tmux->capture();  // the box names it
    tmux->sendKeys("x");
    // Leaving with x gives exit status 1, which sets it apart from the 0 of a hand-over.
    EXPECT_EQ(testing::paneExitStatus(dir.path(), *tmux), 1);
}

}  // namespace
}  // namespace quorvel::e2e

namespace quorvel::e2e {
namespace {

enum class RotatorFault { Silent, Floods };

// A rotator that is there and does not answer: it takes every connection
// and reads what it is sent, and either says nothing (Silent) or sends lines
// that answer nothing as fast as the link takes them (Floods).
class FaultyRotator {
public:
    explicit FaultyRotator(RotatorFault fault) : fault_(fault)
    {
        listener_ = loopbackSocket(0, port_);
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~FaultyRotator()
    {
        // No shutdown is needed to wake the thread, since its poll returns after 100 ms at the
        // latest. The clients are closed after the join because clients_ belongs to the thread
        // until then.
        stop_ = true;
        thread_.join();
        for (int client : clients_) close(client);
        close(listener_);
    }
    int port() const { return port_; }
    std::atomic<int> connections{0};

private:
    void serve()
    {
        const std::string junk = [] {
            std::string lines;
            while (lines.size() < 4096) lines += "garbage from a rotator gone wrong\n";
            return lines;
        }();
        while (!stop_) {
            // The list is rebuilt on each turn with the listener first, so fds[i] stands for
            // clients_[i - 1]. The loop below depends on that shift.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            // An idle socket is nearly always writable, so asking for POLLOUT in the silent case
            // would make poll return at once and the loop spin.
            short wanted = fault_ == RotatorFault::Floods ? POLLIN | POLLOUT : POLLIN;
            for (int client : clients_) fds.push_back({client, wanted, 0});
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (client >= 0) {
                    clients_.push_back(client);
                    ++connections;
                }
            }
            // Going from the back, an erase moves only entries already dealt with. With three
            // entries, i is 2 and then 1, and the listener at 0 is left out. A client accepted on
            // this turn sits at the end of clients_, so it does not upset the numbering.
            for (std::size_t i = fds.size(); i-- > 1;) {
                bool gone = fds[i].revents & (POLLERR | POLLHUP);
                char buffer[512];
                // What arrives is read and thrown away. Reading also tells of a hang-up, which
                // gives 0.
                if (!gone && (fds[i].revents & POLLIN)) gone = recv(fds[i].fd, buffer, sizeof buffer, 0) <= 0;
                // EAGAIN means just that the link is full for now, so the client is kept. A partly
                // sent block does no harm, as the lines mean nothing.
                if (!gone && (fds[i].revents & POLLOUT))
                    gone =
                        send(fds[i].fd, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN;
                if (!gone) continue;
                close(fds[i].fd);
                clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i - 1));
            }
        }
    }

    RotatorFault fault_;
    int listener_ = -1, port_ = 0;
    std::vector<int> clients_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Processor time a process has used, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in brackets and may itself hold blanks or brackets, so counting
    // starts after the last closing one.
    std::size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // The two characters skipped are the bracket and a blank, so the first word read is field 3.
    // Fields 14 and 15 are user and system time in clock ticks: 150 ticks at 100 a second make 1.5
    // s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class FaultyRotatorStation : public HamlibStation, public ::testing::WithParamInterface<RotatorFault> {
protected:
    void SetUp() override
    {
        // The rotator must be listening before qvdrv starts, because startStation passes its port
        // on and waits for the "not answering" line. The base SetUp is not called, as it would
        // start Hamlib's dummy rotator instead.
        rotator = std::make_unique<FaultyRotator>(GetParam());
        startStation(rotator->port());
    }
    std::unique_ptr<FaultyRotator> rotator;
};

// GOMX-1 of the same element file: up from 14:46:06 to 14:58:45 UTC.
constexpr std::int32_t kSecondAos = 1733150766;

// Hand-overs with a rotator that takes connections and never answers, or
// floods them: every one reaches OrbitDRV at once and the healthy radio is
// tuned to that satellite's Doppler shift; the pass log says nothing failed,
// and the rotator's link is logged as not answering once, never as up.
TEST_P(FaultyRotatorStation, HandOversReachOrbitDrvAndTuneTheRadio)
{
    struct HandOver {
        const char* name;
        std::int32_t start;
    };
    // Going back to the first satellite at the end shows that the daemon can be handed over in
    // both directions, not just once.
    const HandOver handOvers[] = {{"xw-2c", kPassStart}, {"gomx-1", kSecondAos + 40}, {"xw-2c", kPassStart + 20}};
    double cpuBefore = cpuSeconds(daemon->pid());
    std::int64_t since = nowMs();
    for (const HandOver& handOver : handOvers) {
        SCOPED_TRACE(handOver.name);
        // The shared states hold XW-2C around kPassStart alone, so each hand-over gets its own 36
        // seconds of predictions.
        std::map<std::int32_t, SkyState> sky = predicted(handOver.name, handOver.start - 5, handOver.start + 30);
        std::filesystem::remove(station() / "quorvel.dat");  // the same pass may be handed over again
        // The file holds both passes each time, and the clock given to Quorvel decides which one
        // is under way.
        writePasses(true);
        startQuorvel(handOver.start);
        ASSERT_EQ(testing::paneExitStatus(dir.path(), *tmux), 0) << daemon->errors;
        EXPECT_TRUE(daemon->waitFor(std::string("OrbitDRV satellite \"") + handOver.name + "\"")) << daemon->errors;
        EXPECT_TRUE(daemon->waitFor("OrbitDRV tuning on")) << daemon->errors;
        EXPECT_TRUE(radioFollows(sky));
    }
    std::string log = dir.read("station/pass.log");
    EXPECT_EQ(log.find("not loaded"), std::string::npos) << log;
    EXPECT_GE(rotator->connections, 1);
    const std::string& said = daemon->errors;
    EXPECT_EQ(said.find("rotctld link"), std::string::npos) << said;  // never "up", "lost" or "back"
    // startStation has already waited for this line, so the first is there. The search from one
    // character further on finds a repeat.
    std::size_t first = said.find("rotctld not answering");
    EXPECT_EQ(said.find("rotctld not answering", first + 1), std::string::npos) << said;
    double seconds = static_cast<double>(nowMs() - since) / 1000.0;
    // Printed for the reader of the test run. No limit is set on it, as processor time varies from
    // machine to machine.
    std::printf("qvdrv used %.2f s of processor time in %.1f s (%.2f %% of a core)\n",
                cpuSeconds(daemon->pid()) - cpuBefore, seconds,
                100.0 * (cpuSeconds(daemon->pid()) - cpuBefore) / seconds);
}

INSTANTIATE_TEST_SUITE_P(Rotators, FaultyRotatorStation, ::testing::Values(RotatorFault::Silent, RotatorFault::Floods),
                         [](const ::testing::TestParamInfo<RotatorFault>& fault) {
                             // These words end the test names in place of the numbers 0 and 1, so
                             // a failure says which kind of rotator it was.
                             return fault.param == RotatorFault::Silent ? "Silent" : "Floods";
                         });

}  // namespace
}  // namespace quorvel::e2e
