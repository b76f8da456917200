// Must compile: the control of scheduler_opens_terminal.cpp, with the same
// link rights, including along the direction (the screens, the station's
// files, the host interfaces), so that test cannot pass because nothing
// compiles at all.
#include "host/host.h"
#include "scheduler/program.h"
#include "screens/pass_window.h"
#include "station/config.h"

int main() { return 0; }
