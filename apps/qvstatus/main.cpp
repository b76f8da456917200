// qvstatus: the station's status for a browser, read-only. Serves GET / (a
// page that refreshes itself) and GET /status.json for one station folder,
// on 127.0.0.1 unless told otherwise; it never writes a file or starts a
// program.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/dos_paths.h"
#include "platform/driver_socket.h"
#include "platform/program_help.h"
#include "platform/read_only_http.h"
#include "platform/system_clock.h"
#include "status/status_service.h"
#include "tracking/driver_wire.h"

namespace {

using namespace quorvel;

const platform::ProgramAbout kAbout{"qvstatus",
                                    "Usage: qvstatus STATION_FOLDER [--listen ADDR:PORT] [--suffix LETTER]\n",
                                    R"(Serves the station's status, read-only, to a browser: GET / is a page that
loads itself again every 5 seconds (the next passes, a sky plot of the
current or next pass, the next 24 hours, the last hand-overs, the rotor),
GET /status.json the same as one JSON document. Nothing else is served.
qvstatus reads the station's files only when they change, never writes a
file and never starts a program.

  --listen ADDR:PORT  where to listen (default 127.0.0.1:8073); [::1]:PORT
                      for IPv6, port 0 for any free port. Any address other
                      than the loopback makes the page visible to that
                      network, which qvstatus says on standard error.
  --suffix LETTER     the station's suffix letter (quorvelB.cfg, passB.txt ...)
  --help              this text        --version  the project's version

Environment:
  QUORVEL_START         start the clock at this instant (ISO-8601 UTC or @seconds)
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
  QUORVEL_STATION_LOG   the station loop's log file, whose last lines the page shows
  QUORVEL_DRIVERS       the folder of qvdrv's socket
  TZ                    the station's local time zone
)"};

// The member values are what stays in force when an option is absent; a suffix of 0 means that no
// --suffix was given.
struct Options {
    std::string folder;
    std::string address = "127.0.0.1";
    int port = 8073;
    char suffix = 0;
};

// 0 to go on, else the exit code (with the message written).
int parseOptions(int argc, char** argv, Options& options)
{
    // argv[0] is left out, so index 0 is the first word the user typed.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--listen" || arg == "--suffix") {
            // This check comes before the ++i below, so a trailing --listen ends in a message
            // instead of a read past the end. The ++i also consumes the value, so the loop never
            // takes it for a folder.
            if (i + 1 >= args.size()) return platform::wrongUse(kAbout, arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--listen" && !platform::parseListenAddress(value, options.address, options.port))
                return platform::wrongUse(kAbout, "bad address \"" + value + "\" for --listen (ADDR:PORT)");
            if (arg == "--suffix") {
                // The letter becomes part of file names such as quorvelB.cfg, so it must be
                // exactly one character, and neither a dot nor a path separator.
                if (value.size() != 1 || value[0] == '.' || value[0] == '/' || value[0] == '\\')
                    return platform::wrongUse(kAbout, "bad suffix letter \"" + value + "\"");
                options.suffix = value[0];
            }
        } else if (arg.rfind("--", 0) == 0 || !options.folder.empty()) {
            // A second folder ends here as well: with "a b", a fills the folder and b is refused.
            // A word with a single dash, such as -x, is not caught and counts as a folder.
            return platform::wrongUse(kAbout, "unexpected argument " + arg);
        } else {
            options.folder = arg;
        }
    }
    if (options.folder.empty()) return platform::wrongUse(kAbout, "no station folder");
    return 0;
}

// The loop's log as a path that still names it after the change of folder.
std::optional<std::string> loopLogPath()
{
    // An unset variable and an empty one both mean that there is no log.
    const char* named = std::getenv("QUORVEL_STATION_LOG");
    if (!named || !*named) return std::nullopt;
    std::error_code ignored;
    // absolute() resolves against the current folder, so this has to run before main changes it:
    // loop.log with a start in /home/op becomes /home/op/loop.log. The error_code overload reports
    // failure without throwing, and the name is then used as given.
    std::filesystem::path path = std::filesystem::absolute(named, ignored);
    return ignored ? std::string(named) : path.string();
}

}  // namespace

int main(int argc, char** argv)
{
    if (auto answered = platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    Options options;
    if (int code = parseOptions(argc, argv, options)) return code;
    std::optional<std::string> loopLog = loopLogPath();
    // A relative folder argument is resolved from where the program was started. From here on the
    // station is the current folder.
    if (!platform::changeDirectory(options.folder)) {
        std::fprintf(stderr, "qvstatus: cannot enter the station folder %s\n", options.folder.c_str());
        return 1;
    }
    platform::anchorDriveCHere();

    // The termination signals are taken by sigwait below, in this thread only.
    sigset_t ending;
    // Threads inherit the signal mask, so the block must be in place before the serving thread is
    // created. Otherwise a signal could reach that thread and end the process by default action,
    // skipping the orderly stop below.
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // A browser that closes its connection early would otherwise end the whole process on the next
    // write; ignored, the signal leaves that write to fail with an error.
    signal(SIGPIPE, SIG_IGN);

    platform::SystemClock clock;
    platform::SocketTransport transport;
    tracking::WireDrivers drivers(transport);
    // The station is reached as "." because the process already stands in it; a relative
    // options.folder would no longer resolve from here.
    status::StatusService service(clock, drivers, {options.folder, ".", options.suffix, loopLog});
    // Both handlers capture service by reference, so it is declared before the server and outlives
    // it.
    platform::ReadOnlyHttpServer server({
        {"/",
         [&] {
             return platform::HttpAnswer{"text/html; charset=utf-8", service.pageText()};
         }},
        {"/status.json",
         [&] {
             return platform::HttpAnswer{"application/json", service.documentText()};
         }},
    });
    // The result is the port to show, which matters when port 0 asked for any free one; a negative
    // result means failure, and the message then names the port asked for.
    int port = server.bind(options.address, options.port);
    if (port < 0) {
        std::fprintf(stderr, "qvstatus: cannot listen on %s:%d\n", options.address.c_str(), options.port);
        return 1;
    }
    std::string shown = options.address.find(':') != std::string::npos ? "[" + options.address + "]" : options.address;
    if (!platform::isLoopbackAddress(options.address))
        std::fprintf(stderr,
                     "qvstatus: the page is visible to the network at %s:%d: anyone who reaches it reads the "
                     "station's status\n",
                     shown.c_str(), port);
    std::fprintf(stderr, "qvstatus: serving http://%s:%d/ for %s\n", shown.c_str(), port, options.folder.c_str());
    std::fflush(stderr);

    std::thread serving([&] {
        if (!server.serve()) {
            std::fprintf(stderr, "qvstatus: the listening socket failed\n");
            // The signal goes to the process, not to this thread, so the sigwait in main receives
            // it and the program ends instead of waiting on with no server. raise() would leave it
            // pending on this thread alone.
            kill(getpid(), SIGTERM);
        }
    });
    int caught = 0;
    // A signal that came after the block above is still pending, so it is picked up here at once.
    sigwait(&ending, &caught);
    // The stop comes first because join waits for serve() to return. The join is needed before
    // main returns: destroying a joinable std::thread terminates the program, and the thread uses
    // objects on this stack.
    server.stop();
    serving.join();
    return 0;
}
