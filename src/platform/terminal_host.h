// The real Host parts on the terminal, as a program's main() builds them:
// the display opened on standard output (the buffer alone when there is no
// terminal), the keyboard on standard input, the bell as the speaker and the
// system clock (QUORVEL_START honoured, and handed on to every child).
#pragma once

#include "platform/child_process.h"
#include "platform/host.h"
#include "platform/system_clock.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_speaker.h"

namespace quorvel::platform {

struct TerminalHost {
    explicit TerminalHost(Commands& commandRunner) : commands(commandRunner) { screen.open(); }
    Host host() { return Host{screen, keyboard, clock, speaker, commands}; }

    TerminalScreen screen;
    SystemClock clock;
    ChildrenOnClock childrenOnClock{clock};
    TerminalKeyboard keyboard{screen};
    TerminalSpeaker speaker{screen};
    Commands& commands;
};

}  // namespace quorvel::platform
