// Vantorel, the flip utility: switches FlipDRV's antenna flip mode on or
// off, or reports it. Exit code 1 on a usage error or without RotorDRV.
#include <cstdio>
#include <iostream>
#include <string>

#include "flip/vantorel.h"
#include "platform/child_process.h"
#include "platform/driver_socket.h"
#include "platform/program_help.h"
#include "tracking/driver_wire.h"

namespace {

constexpr quorvel::platform::ProgramAbout kAbout{
    "vantorel", "Usage: vantorel [on|off]\n",
    R"(The flip utility: finds FlipDRV on the resident drivers' vector (qvdrv's, the
vector of IT.INI's kct_int_number line, else 63h) and switches the antenna
flip mode on or off; without an argument it shows the mode and asks.
Exit code 1 on a wrong use or when no RotorDRV is found.
Environment:
  INSTANTTRACK          the folder of IT.INI as a DOS path, such as C:\IT (drives as
                        QUORVEL_DRIVE_<X> maps them; at most 40 characters); else,
                        or when no IT.INI there names a vector (said on standard
                        error), IT.INI of the current folder, else 63h
  QUORVEL_DRIVERS       the folder of qvdrv's socket (else $XDG_RUNTIME_DIR/quorvel
                        or /tmp/quorvel-<uid>)
  QUORVEL_DRIVE_<X>     the host folder of drive X:
)"};

}  // namespace

int main(int argc, char** argv)
{
    using namespace quorvel;
    if (auto answered = platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    // WireDrivers is built on this transport, which is declared first and so is destroyed after
    // it.
    platform::SocketTransport transport(platform::driverFolder(), 1000);  // the operator waits anyway
    tracking::WireDrivers drivers(transport);
    flip::VantorelIo io;
    // The text is written by its length because a string_view need not end in a null. The flush
    // brings out a question that has no newline before the program waits for the answer.
    io.write = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    // The result is false only when nothing more could be read, as at end of input; a last line
    // without a newline still counts as read.
    io.readLine = [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); };
    // Warnings go to standard error, so they stay out of redirected output; that stream is
    // unbuffered by default and needs no flush.
    io.warn = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); };
    io.instantTrack = platform::environmentValue("INSTANTTRACK");
    // The list leaves out the program name, so it is empty when vantorel is started without an
    // argument. The value returned becomes the exit code.
    return flip::runVantorel(std::vector<std::string>(argv + 1, argv + argc), drivers, io);
}
