// Must compile: the control of test_scheduler_serial.cpp, with the link rights
// of the scheduler's test program: the scheduler, what it exposes (screens,
// station, tracking, ...), the command interpreter its tests run children
// through, and the support fakes that need those.
#include "dos/command_interpreter.h"
#include "scheduler/program.h"
#include "support/command_test_support.h"
#include "support/fake_drivers.h"
#include "support/interpreted_host.h"

int main() { return 0; }
