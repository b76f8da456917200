// Must NOT compile: the scheduler links the serial devices privately, so its
// tests do not reach them either; the serial terminal is tested in tests/serial.
#include "scheduler/program.h"
#include "serial/terminal.h"

int main() { return 0; }
