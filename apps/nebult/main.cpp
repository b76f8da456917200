// Nebult, the message monitor: lists the messages for a callsign from PB's
// directory files. Exit code 1 without a callsign, else 0.
#include "newmail/message_monitor.h"
#include "platform/companion_runner.h"
#include "platform/program_help.h"

namespace {

constexpr quorvel::platform::ProgramAbout kAbout{
    "nebult", "Usage: nebult CALLSIGN\n",
    R"(The message monitor: lists the messages for CALLSIGN (matched against the
destination field) from the broadcast program's directory files of each
satellite, on the console page by page and in CALLSIGN.mon.
Exit code 1 without a callsign, else 0.
Environment:
  QUORVEL_START         start the clock at this instant (ISO-8601 UTC or @seconds)
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
  QUORVEL_DRIVE_<X>     the host folder of drive X:
)"};

}  // namespace

int main(int argc, char** argv)
{
    if (auto answered = quorvel::platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    return quorvel::platform::runCompanion(argc, argv, quorvel::newmail::runMessageMonitor);
}
