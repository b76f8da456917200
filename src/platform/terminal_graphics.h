// The graphics canvas on the terminal: braille cells shown in place of the
// text screen while it is open. It opens only where the terminal can show
// it; otherwise open() answers with a code whose text says why.
#pragma once

#include <string>

#include "platform/terminal_screen.h"
#include "textmode/braille_canvas.h"

namespace quorvel::platform {

// Why graphics cannot open, as the codes open() answers.
enum GraphicsShortfall {
    kGraphicsReady = 0,
    kNoGraphicsTerminal = -2,  // no display open on a terminal
    kLinuxConsole = -3,        // TERM=linux: its fonts have no braille
    kDumbTerminal = -4,        // TERM=dumb or unset: no cells to address
    kTerminalTooSmall = -5,    // fewer than 80 x 25 cells
};

// The shortfall of a terminal: its TERM, its size, and whether the display is open on it.
GraphicsShortfall graphicsShortfall(bool displayOpen, const std::string& term, int columns, int rows);
// The error text of a code; the size is the terminal's, for kTerminalTooSmall.
std::string graphicsErrorText(int code, int columns, int rows);

class TerminalGraphics : public BrailleCanvas {
public:
    explicit TerminalGraphics(TerminalScreen& screen) : screen_(screen) {}
    int open() override;
    void close() override;
    std::string errorText(int code) override;

private:
    TerminalScreen& screen_;
    int columns_ = 0, rows_ = 0;  // at the last open
};

}  // namespace quorvel::platform
