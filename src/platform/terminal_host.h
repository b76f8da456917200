// The real Host parts on the terminal, as a program's main() builds them:
// the display opened on standard output, the keyboard on standard input,
// the speaker QUORVEL_SOUND asks for (sound_output.h) and the system clock (QUORVEL_START and QUORVEL_SPEED
// honoured, and handed on to every child). Without a terminal that can show the display
// the program ends at once, saying why on standard error (terminal_check.h),
// after beforeFatalEnd when given.
#pragma once

#include "host/host.h"
#include "platform/break_key.h"
#include "platform/child_process.h"
#include "platform/posix_serial_port.h"
#include "platform/sound_output.h"
#include "platform/system_clock.h"
#include "platform/terminal_check.h"
#include "platform/terminal_graphics.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_screen.h"

namespace quorvel::platform {

struct TerminalHost {
    explicit TerminalHost(Commands& commandRunner, void (*beforeFatalEnd)() = nullptr) : commands(commandRunner)
    {
        openDisplayOrEnd(screen, beforeFatalEnd, [this] { sound.report(); });
    }
    Host host() { return Host{screen, keyboard, clock, sound.speaker(), commands, noDrivers(), &serial, &breakKey}; }

    TerminalScreen screen;
    SystemClock clock;
    ChildrenOnClock childrenOnClock{clock};
    TerminalKeyboard keyboard{screen, 0, clock.speed()};
    SoundOutput sound{screen, clock};  // QUORVEL_SOUND's speaker, reported just before the display opens
    TerminalGraphics graphics{screen};
    Commands& commands;
    PosixSerialPort serial{clock};
    SignalBreakKey breakKey;
};

}  // namespace quorvel::platform
