// Dravelon, the pass launcher started from track.bat: runs PG and prepares
// spb.bat for PB. Exit code 0 when spb.bat is to be called, 1 when not.
#include "launcher/pass_launcher.h"
#include "platform/companion_runner.h"

int main(int argc, char** argv)
{
    return quorvel::platform::runCompanion(argc, argv, quorvel::launcher::runPassLauncher);
}
