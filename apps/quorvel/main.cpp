// Quorvel, the unattended pass scheduler: builds the real Host on the
// terminal and runs the scheduler.
#include "dos/command_interpreter.h"
#include "platform/dos_paths.h"
#include "platform/driver_socket.h"
#include "platform/hardware_clock.h"
#include "platform/program_help.h"
#include "platform/terminal_host.h"
#include "platform/unattended_station.h"
#include "scheduler/startup.h"
#include "scheduler/track_batch.h"
#include "tracking/driver_wire.h"

namespace {

constexpr quorvel::platform::ProgramAbout kAbout{
    "quorvel", "Usage: quorvel [LETTER]\n",
    R"(The unattended satellite-pass scheduler, full screen on an 80 x 25 terminal,
run in the station folder. LETTER picks a second station in the same folder: its
first character is the suffix of the station's files (quorvelB.cfg, quorvelB.pri,
pass file and state files). At a pass it writes track.bat and ends: a station
loop ("quorvel-station") runs "qvbat track.bat" and starts it again.
Environment:
  QUORVEL_START         start the clock at this instant (ISO-8601 UTC or @seconds)
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
  QUORVEL_DRIVE_<X>     the host folder of drive X: (C: is the folder it starts in)
  QUORVEL_DRIVERS       the folder of qvdrv's socket (else $XDG_RUNTIME_DIR/quorvel
                        or /tmp/quorvel-<uid>)
  QUORVEL_PRINTER       the command that prints the path listing (else lpr)
  QUORVEL_UNATTENDED    set by quorvel-station: nobody is at the keyboard, a box
                        that waits for a key goes on after this many seconds and
                        its text goes to standard error (the station's log)
  QUORVEL_SOUND         the speaker: alsa, wav:FILE, bell or none
  QUORVEL_COM<N>        the serial device of COM<N> (a USB adapter's path)
  QUORVEL_STOP_REPLACING  test aid: a save stops before its rename
  TERM, TZ              the terminal, and the station's local time zone
  COMSPEC, PATH         the command interpreter and the search path of programs
)"};

}  // namespace

int main(int argc, char** argv)
{
    using namespace quorvel;
    if (auto answered = platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    platform::anchorDriveCHere();  // before start-up moves to the program's folder
    platform::CommandInterpreter commands;
    // Ended for want of a terminal, Quorvel still leaves the pause in
    // track.bat, as every fatal end does, so a station loop stops there.
    platform::TerminalHost terminal(commands, [] { scheduler::leaveFatalPause(); });
    // Under the station loop nobody waits at the keyboard.
    std::unique_ptr<platform::Unattended> unattended = platform::unattendedFromEnvironment();
    // The resident drivers live in qvdrv; without it there are none.
    platform::SocketTransport transport(platform::driverFolder(), platform::kDriverAnswerMs, terminal.clock.speed());
    tracking::WireDrivers drivers(transport);
    platform::Host terminalHost = terminal.host();
    platform::Host host{terminalHost.screen,  terminalHost.keyboard, terminalHost.clock,
                        terminalHost.speaker, terminalHost.commands, drivers,
                        terminalHost.serial,  terminalHost.breakKey, unattended.get()};
    platform::RtcHardwareClock hardwareClock(host.clock);
    return scheduler::runQuorvel(host, hardwareClock, scheduler::readCommandLine(argc, argv), &terminal.graphics);
}
