// Must NOT compile: the station's files never draw the pass window (screens
// lies above station).
#include "screens/pass_window.h"
#include "station/config.h"

int main() { return 0; }
