// Whether standard input and output can carry the full-screen display,
// checked before the display is opened: a program that cannot show its
// boxes must not sit waiting for a key nobody can be asked for.
#pragma once

#include <functional>
#include <string>

#include "platform/terminal_screen.h"

namespace quorvel::platform {

// What the display needs to know of the process's terminal.
struct TerminalFacts {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    std::string term;           // TERM; empty when unset or empty
    bool described = false;     // the terminal database knows TERM
    bool placesCursor = false;  // its description can move the cursor to any cell
};

TerminalFacts observeTerminal();  // of file descriptors 0 and 1 and the environment

// Empty when the facts allow the display; else one line (no line end)
// saying what is needed and what is missing.
std::string terminalShortfall(const TerminalFacts& facts);

// Opens the display on the terminal, or ends the program at once with the
// shortfall on standard error and the fatal exit code, after beforeFatalEnd
// when given (what the program leaves behind at every fatal end).
// beforeOpening, when given, runs once the terminal is found able to show it.
void openDisplayOrEnd(TerminalScreen& screen, void (*beforeFatalEnd)() = nullptr,
                      const std::function<void()>& beforeOpening = {});

}  // namespace quorvel::platform
