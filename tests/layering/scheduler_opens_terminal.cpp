// Must NOT compile: the program's logic reaches the terminal only through
// the host interfaces; the real terminal is built by main() alone.
#include "scheduler/program.h"
#include "platform/terminal_host.h"

int main() { return 0; }
