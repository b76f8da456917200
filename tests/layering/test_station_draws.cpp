// Must NOT compile: a test of the station's files has the station's rights,
// and the station never draws the pass window (screens lies above station).
#include "screens/pass_window.h"
#include "station/config.h"
#include "support/fakes.h"

int main() { return 0; }
