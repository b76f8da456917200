// Must compile: the control of station_draws.cpp, with the same link rights,
// including along the direction (the console, the host interfaces, local
// time), so that test cannot pass because nothing compiles at all.
#include "console/toolkit.h"
#include "host/host.h"
#include "platform/civil_time.h"
#include "station/config.h"

int main() { return 0; }
