// The record of everything that touches the world, built by main() (real
// implementations) or by a test (fakes) and passed by reference.
//
// The platform folder owns every contact with the operating system: the
// interfaces of this record and their terminal and POSIX implementations,
// the host's clocks and local time, DOS names on the host's files, child
// programs and the built-in command interpreter, the swap file, the printer
// and the companion programs' plain console. No other folder includes an OS
// or terminal header: the others reach the world through this record or the
// platform functions (files.h, civil_time.h, child_process.h and the like).
#pragma once

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace quorvel::platform {

struct Host {
    Screen& screen;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    Commands& commands;
};

}  // namespace quorvel::platform
