// Must NOT compile: the program's logic reaches the terminal only through
// the host interfaces; the real terminal is built by main() alone.
#include "platform/terminal_host.h"
#include "scheduler/program.h"

int main() { return 0; }
