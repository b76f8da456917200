// Must NOT compile: the station's files never draw the pass window (screens
// lies above station).
#include "station/config.h"
#include "screens/pass_window.h"

int main() { return 0; }
