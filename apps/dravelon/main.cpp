// Dravelon, the pass launcher started from track.bat: runs PG and prepares
// spb.bat for PB. Exit code 0 when spb.bat is to be called, 1 when not.
#include "launcher/pass_launcher.h"
#include "platform/companion_runner.h"
#include "platform/program_help.h"

namespace {

// Answers a request about the program itself, or else hands the arguments to the launcher through
// the companion runner. The text below is what such an answer draws on. Its list of nine arguments
// describes what Quorvel passes, so it has to change together with them.
constexpr quorvel::platform::ProgramAbout kAbout{
    "dravelon", "Usage: dravelon MODE END STOP INJECT PGRUNS IDLE NEXT WAITMS RENAME\n",
    R"(The pass launcher that track.bat starts for a store-and-forward satellite, in the
folder of the ground programs: runs PG while messages wait for upload, then writes
spb.bat for PB. Quorvel writes the nine arguments:
  MODE     A, I, L or N (abort time, idle, LOS, started at once)
  END      local time the pass ends, HH:MM:SS
  STOP     no program starts at or after this instant (seconds since 1970)
  INJECT   seconds before PB's first key       PGRUNS  most PG runs
  IDLE     seconds before an idle PB quits     NEXT    next pass's start (seconds since 1970)
  WAITMS   milliseconds each prompt waits      RENAME  not 0: "rename *.xul *.out"
Exit code 0 when spb.bat is to be called, 1 when not.
Environment:
  QUORVEL_START         start the clock at this instant (ISO-8601 UTC or @seconds)
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
  QUORVEL_DRIVE_<X>     the host folder of drive X:
  COMSPEC, PATH         the command interpreter and the search path of programs
)"};

}  // namespace

int main(int argc, char** argv)
{
    // The test asks whether there was an answer, not whether its code is nonzero: an optional
    // holding 0 counts as true, so an answered request ends here with success and starts no pass
    // work.
    if (auto answered = quorvel::platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    return quorvel::platform::runCompanion(argc, argv, quorvel::launcher::runPassLauncher);
}
