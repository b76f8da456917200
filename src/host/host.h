// The record of everything that touches the world, built by main() (real
// implementations) or by a test (fakes) and passed by reference.
//
// This folder holds the interfaces only; their terminal and POSIX
// implementations live in src/platform, the only folder that includes an OS
// or terminal header. The screen is the text-mode cell grid
// (textmode/screen.h): code that draws includes it (console/toolkit.h does).
#pragma once

#include "host/break_key.h"
#include "host/clock.h"
#include "host/commands.h"
#include "host/drivers.h"
#include "host/keyboard.h"
#include "host/serial_port.h"
#include "host/speaker.h"
#include "host/unattended.h"

namespace quorvel::platform {

class Screen;

struct Host {
    Screen& screen;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    Commands& commands;
    Drivers& drivers = noDrivers();    // the resident drivers' vectors
    SerialPort* serial = nullptr;      // the serial kit; none: every port fails to open
    BreakKey* breakKey = nullptr;      // Ctrl-C caught as a key; none: it is never caught
    Unattended* unattended = nullptr;  // none: run by hand, a box waits for the operator's key
};

}  // namespace quorvel::platform
