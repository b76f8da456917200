// qvdrv: the resident tracking drivers' stand-in. Holds one vector's chain of
// handlers (RotorDRV, RotorDRV with OrbitDRV, FlipDRV) in the foreground and
// answers Quorvel's and Vantorel's driver calls on a private Unix socket;
// drives a simulated rotor or Hamlib's rotctld, and tunes through rigctld.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_thread.h"
#include "platform/driver_socket.h"
#include "platform/program_help.h"
#include "platform/system_clock.h"
#include "platform/tcp_line_link.h"
#include "tracking/driver_station.h"
#include "tracking/driver_wire.h"
#include "tracking/hamlib_devices.h"

namespace {

using namespace quorvel;

// Turns the options into a rotor, an optional radio and a chain of driver handlers, then serves
// driver calls until a termination signal sets the stop flag. Wrong options, and real devices on a
// fast clock, are refused before a device or the socket exists. Calls and ticks both work on the
// one DriverStation, while rotctld and rigctld are worked from threads of their own that are woken
// by wishes. Objects in main are declared in order of dependence, because their destruction in
// reverse order is what ends the threads before the devices and the devices before their links.
const platform::ProgramAbout kAbout{"qvdrv", "Usage: qvdrv [options]\n",
                                    R"(Plays the resident tracking drivers (RotorDRV, OrbitDRV, FlipDRV) on one
software-interrupt vector, in the foreground, for Quorvel and Vantorel.
Logs every change with a time stamp (UTC) on standard error; ends on
Ctrl-C or SIGTERM.

  --vector N          the vector, decimal or hex with an h suffix (default 63h = 99);
                      Quorvel's rotorInterrupt and IT.INI's kct_int_number name it
  --chain LIST        the drivers in the order they are loaded, comma-separated,
                      the last one being the one the vector points at:
                        rotor        RotorDRV alone
                        rotor+orbit  RotorDRV with OrbitDRV (one handler, signed
                                     "RotorDRV+OrbitDR")
                        flip         FlipDRV
                      (default rotor)
  --rotor sim|rotctld the rotor behind RotorDRV (default sim)
  --slew AZ,EL        the simulated rotor's slew rates, degrees per second (default 6,6)
  --park AZ,EL        where the simulated rotor starts (default 0,0)
  --rotctld HOST:PORT Hamlib's rotctld (default localhost:4533). The rotor and the
                      radio are each served on a thread of their own: a call is
                      answered at once from what was last read, whatever the
                      devices do. A link that fails is reported once, tried again
                      after 1 s, then 2, 4, 8 and every 10 s, and reported back
                      after its first real answer; what was asked meanwhile is
                      sent then.
  --az-range MIN,MAX  the rotor's azimuth range, degrees (default 0,360)
  --el-range MIN,MAX  the rotor's elevation range, degrees (default 0,90; up to 180
                      for a rotor that flips over the zenith). Targets outside are
                      held at the limits and logged; a satellite below the lower
                      limit holds the elevation there.
  --rigctld HOST:PORT Hamlib's rigctld, for OrbitDRV's tuning (default: no radio)
  --downlink HZ       the frequency heard, Doppler-corrected while tuning is enabled
  --uplink HZ         the frequency sent, set as the split (VFO B) frequency
  --help              this text        --version  the project's version

With QUORVEL_SPEED other than 1 the simulated rotor runs on the fast program
clock and rotctld and rigctld are refused: real devices keep real time.

The socket is <folder>/vector-63h, where the folder is $QUORVEL_DRIVERS, else
$XDG_RUNTIME_DIR/quorvel, else /tmp/quorvel-<uid>. It is made mode 0700;
qvdrv refuses a folder that belongs to someone else or is open to others.

Flip mode turns a target (az, el) into (az+180 mod 360, 180-el) for the
rotor; function 03h still reports positions as the sky sees them.

Warning: with FlipDRV loaded above OrbitDRV (--chain rotor+orbit,flip),
Quorvel's detection sees "RotorDRV+FlipDRV" on top and does not find OrbitDRV
(its keys l, o, u do nothing, no OrbitDRV at pass start). Load FlipDRV first
(--chain flip,rotor+orbit) to have both.
Environment:
  QUORVEL_DRIVERS       the folder of the socket (else $XDG_RUNTIME_DIR/quorvel
                        or /tmp/quorvel-<uid>)
  XDG_RUNTIME_DIR       the user's runtime folder
)"};

// What the command line asks for; an option that is not given keeps the default set here, so these
// values and the help text have to agree.
struct Options {
    int vector = platform::kDefaultDriverVector;
    std::vector<tracking::HandlerKind> chain{tracking::HandlerKind::Rotor};
    bool rotctld = false;
    double azimuthRate = 6, elevationRate = 6, parkAzimuth = 0, parkElevation = 0;
    // An empty rigctldAt means no radio. The rotctld address has a default and is used only when
    // rotctld is set, so giving --rotctld alone leaves the simulated rotor in place.
    std::string rotctldAt = "localhost:4533", rigctldAt;
    tracking::RotorLimits limits;
    tracking::RadioPlan radio;
};

// Reads two finite numbers with one comma between them and nothing after: "6,4.5" gives 6 and 4.5,
// while "6", "6," and "6,4x" are refused. The outputs may already be overwritten when it returns
// false, so a caller must not go on with them then.
bool parsePair(const std::string& text, double& first, double& second)
{
    char* end = nullptr;
    first = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != ',') return false;
    const char* rest = end + 1;
    second = std::strtod(rest, &end);
    // strtod also accepts "inf" and "nan"; the isfinite tests keep those out of the rates, limits
    // and positions.
    return end != rest && *end == '\0' && std::isfinite(first) && std::isfinite(second);
}

// Accepts 0 to 255, in decimal or in hex with an h at the end, and leaves vector alone on a
// refusal. For "63h" strtol reads 63 in base 16, which is 99, and must stop exactly at the h; a
// lone "h" has no digits and is refused.
bool parseVector(const std::string& text, int& vector)
{
    char* end = nullptr;
    bool hex = !text.empty() && (text.back() == 'h' || text.back() == 'H');
    long value = std::strtol(text.c_str(), &end, hex ? 16 : 10);
    if (end == text.c_str() || (hex ? end != text.c_str() + text.size() - 1 : *end != '\0')) return false;
    if (value < 0 || value > 255) return false;
    vector = static_cast<int>(value);
    return true;
}

// Takes a whole number of hertz from 1 to 100000000000. Zero is refused, and a number too large
// for long long is as well, since strtoll then returns its maximum, which lies above the limit.
bool parseHz(const std::string& text, std::int64_t& hz)
{
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value <= 0 || value > 100000000000LL) return false;
    hz = value;
    return true;
}

// The options that take a value, which is how parseOptions treats each name in this list. A name
// added here also needs a branch of its own there, ahead of the final else, or its value would be
// read as the uplink frequency.
const char* const kOptions[] = {"--vector",  "--chain",    "--rotor",    "--slew",     "--park",  "--rotctld",
                                "--rigctld", "--az-range", "--el-range", "--downlink", "--uplink"};

bool isOption(const std::string& name)
{
    // Comparing with a std::string compares the characters, not the pointers held in the table.
    return std::find(std::begin(kOptions), std::end(kOptions), name) != std::end(kOptions);
}

// 0 to go on, else the exit code (with the message written).
int parseOptions(int argc, char** argv, Options& options)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // The name is checked before its value is looked for, so an unknown word at the end of the
        // line is reported as unknown and not as lacking a value.
        if (!isOption(name)) return platform::wrongUse(kAbout, "unknown option " + name + " (see qvdrv --help)");
        if (i + 1 >= args.size()) return platform::wrongUse(kAbout, name + " needs a value (see qvdrv --help)");
        // Steps over the value, so the loop's own increment lands on the next name. The word is
        // taken as it stands, even if it looks like an option.
        const std::string& value = args[++i];
        std::string why;
        bool ok = true;
        if (name == "--vector")
            ok = parseVector(value, options.vector);
        else if (name == "--chain")
            ok = tracking::parseChain(value, options.chain, why);
        else if (name == "--rotor")
            ok = (value == "sim" || value == "rotctld") && ((options.rotctld = value == "rotctld"), true);
        else if (name == "--slew")
            ok = parsePair(value, options.azimuthRate, options.elevationRate) && options.azimuthRate > 0 &&
                 options.elevationRate > 0;
        else if (name == "--park")
            ok = parsePair(value, options.parkAzimuth, options.parkElevation);
        else if (name == "--rotctld")
            options.rotctldAt = value;
        else if (name == "--rigctld")
            options.rigctldAt = value;
        else if (name == "--az-range")
            ok = parsePair(value, options.limits.azimuthMin, options.limits.azimuthMax) &&
                 options.limits.azimuthMin < options.limits.azimuthMax;
        else if (name == "--el-range")
            ok = parsePair(value, options.limits.elevationMin, options.limits.elevationMax) &&
                 options.limits.elevationMin < options.limits.elevationMax && options.limits.elevationMin >= -90 &&
                 options.limits.elevationMax <= 180;
        else if (name == "--downlink")
            ok = parseHz(value, options.radio.downlinkHz);
        else  // --uplink, the last of kOptions
            ok = parseHz(value, options.radio.uplinkHz);
        // Only parseChain can fill in why; for the other options the message ends after the
        // option's name.
        if (!ok)
            return platform::wrongUse(kAbout,
                                      "bad value \"" + value + "\" for " + name + (why.empty() ? "" : ": ") + why);
    }
    return 0;
}

// Null when the text does not split into host and port. The caller words the error, since only it
// knows which option the text came from.
std::unique_ptr<platform::TcpLineLink> linkTo(const std::string& at)
{
    std::string host, port;
    if (!platform::splitHostPort(at, host, port)) return nullptr;
    return std::make_unique<platform::TcpLineLink>(host, port);
}

// The device's own thread, woken by every wish left for it; none without the device.
std::unique_ptr<platform::DeviceThread> deviceThread(tracking::HamlibDevice* device)
{
    // The simulated rotor and a missing radio come here as null and need no thread.
    if (!device) return nullptr;
    // The thread holds a bare pointer to the device, so the device has to outlive it.
    auto thread =
        std::make_unique<platform::DeviceThread>([device](std::int64_t nowMs) { return device->work(nowMs); });
    // The device in turn gets a bare pointer to the thread, so no wish may be left for the device
    // once the thread is gone.
    device->onWish([thread = thread.get()] { thread->wake(); });
    return thread;
}

// The drivers' tick: every 100 ms of program time, at least a host millisecond apart.
int tickHostMs(const platform::SystemClock& clock)
{
    // At speed 1 this is 100 ms. At speed 3600 the 100 ms of program time last about 27 host
    // microseconds, which the division turns into 0; the lower bound makes that 1, so the tick
    // interval is never zero.
    return static_cast<int>(std::max<std::int64_t>(1, platform::hostMicrosecondsFor(100, clock.speed()) / 1000));
}

}  // namespace

int main(int argc, char** argv)
{
    if (auto answered = platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    Options options;
    // Zero means the options are good; other values are the exit code, with the message already
    // written.
    if (int wrong = parseOptions(argc, argv, options)) return wrong;
    platform::SystemClock clock;
    // Each line is stamped with the program clock, the time the station lives in.
    auto logLine = [&clock](const std::string& line) {
        std::fprintf(stderr, "%s qvdrv: %s\n", platform::logTimeStamp(clock.now()).c_str(), line.c_str());
    };
    // Looks at the devices that would be used: a --rotctld address without --rotor rotctld does
    // not count, but a --rigctld address is enough to ask for a radio. With both in use the
    // message names rotctld.
    if (clock.speed() != 1 && (options.rotctld || !options.rigctldAt.empty())) {
        std::fprintf(stderr,
                     "qvdrv: the clock runs %d times fast (QUORVEL_SPEED): %s keeps real time; only the "
                     "simulated rotor runs at that speed\n",
                     clock.speed(), options.rotctld ? "rotctld" : "rigctld");
        return 1;
    }

    // The links come before the devices built on them, so they are destroyed after them.
    std::unique_ptr<platform::TcpLineLink> rotorLink, radioLink;
    std::unique_ptr<tracking::RotctldRotor> rotctld;
    std::unique_ptr<tracking::SimulatedRotor> simulated;
    if (options.rotctld) {
        rotorLink = linkTo(options.rotctldAt);
        if (!rotorLink) return platform::wrongUse(kAbout, "bad --rotctld \"" + options.rotctldAt + "\" (HOST:PORT)");
        rotctld = std::make_unique<tracking::RotctldRotor>(*rotorLink, logLine);
    } else {
        simulated = std::make_unique<tracking::SimulatedRotor>(options.azimuthRate, options.elevationRate,
                                                               options.parkAzimuth, options.parkElevation);
    }
    std::unique_ptr<tracking::RigctldRadio> radio;
    if (!options.rigctldAt.empty()) {
        radioLink = linkTo(options.rigctldAt);
        if (!radioLink) return platform::wrongUse(kAbout, "bad --rigctld \"" + options.rigctldAt + "\" (HOST:PORT)");
        radio = std::make_unique<tracking::RigctldRadio>(*radioLink, logLine);
    }
    // Exactly one of the two pointers is set by now. The cast gives both arms of the conditional
    // the common base type, which the compiler would not find by itself.
    tracking::RotorBackEnd& rotor = rotctld ? static_cast<tracking::RotorBackEnd&>(*rotctld) : *simulated;

    std::string folder = platform::driverFolder(), why;
    // The socket is claimed before the device threads start, so a folder that is refused ends the
    // program without a thread to wind up.
    int listener = platform::listenForDriverCalls(folder, options.vector, why);
    if (listener < 0) {
        std::fprintf(stderr, "qvdrv: %s\n", why.c_str());
        return 1;
    }
    // Written from a signal handler, hence volatile sig_atomic_t; being static, it still exists if
    // a signal comes while main is returning.
    static volatile std::sig_atomic_t stop = 0;
    platform::stopOnTermination(stop);
    // A null radio is passed on when no rigctld address was given.
    tracking::DriverStation station(options.chain, rotor, options.limits, radio.get(), options.radio, logLine);
    logLine("serving vector " + std::to_string(options.vector) + " on " +
            platform::driverSocketPath(folder, options.vector));
    // Each device on its own thread: a rotor that does not answer never
    // holds up a call, nor the radio's tuning (and the other way round).
    // Declared after the devices, the threads end before them.
    std::unique_ptr<platform::DeviceThread> rotorThread = deviceThread(rotctld.get());
    std::unique_ptr<platform::DeviceThread> radioThread = deviceThread(radio.get());
    // Stays here until stop is set. Requests and ticks are timed by the same steady clock, so the
    // handlers can compare the times they get from either.
    platform::serveDriverCalls(
        listener,
        [&](std::string_view request) {
            return tracking::answerRequest(station.chain(), request, clock.steadyMilliseconds());
        },
        [&] { station.chain().tick(clock.steadyMilliseconds()); }, tickHostMs(clock), stop);
    // Reached only once serving has ended, so the socket's name does not stay behind after a
    // normal stop.
    platform::removeDriverSocket(folder, options.vector);
    logLine("stopped");
    return 0;
}
