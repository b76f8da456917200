// The graphics canvas on the terminal; see terminal_graphics.h.
#include "platform/terminal_graphics.h"

#include <cstdlib>

namespace quorvel::platform {

// The first matching cause wins: a 60 x 20 Linux console reports its missing font, not its size.
// The display is tested first because a closed one has size 0 x 0 and would pass for a small
// terminal.
GraphicsShortfall graphicsShortfall(bool displayOpen, const std::string& term, int columns, int rows)
{
    if (!displayOpen) return kNoGraphicsTerminal;
    if (term == "linux") return kLinuxConsole;
    if (term.empty() || term == "dumb") return kDumbTerminal;
    if (columns < kScreenColumns || rows < kScreenRows) return kTerminalTooSmall;
    return kGraphicsReady;
}

std::string graphicsErrorText(int code, int columns, int rows)
{
    switch (code) {
    case kGraphicsReady: return "No error";
    case kNoGraphicsTerminal: return "no terminal to draw on";
    case kLinuxConsole: return "the Linux console has no braille font";
    case kDumbTerminal: return "a dumb terminal cannot draw";
    case kTerminalTooSmall:
        return "terminal is " + std::to_string(columns) + " x " + std::to_string(rows) + ", graphics needs " +
               std::to_string(kScreenColumns) + " x " + std::to_string(kScreenRows);
    default: return "Graphics unavailable";
    }
}

int TerminalGraphics::open()
{
    // The size is kept in the members so that errorText can quote what this attempt measured, even
    // after a later resize.
    screen_.terminalSize(columns_, rows_);
    const char* term = std::getenv("TERM");
    GraphicsShortfall shortfall = graphicsShortfall(screen_.isOpen(), term ? term : "", columns_, rows_);
    if (shortfall != kGraphicsReady) return shortfall;
    // The canvas must be opened before it is shown, because showCanvas presents at once and reads
    // its cells.
    BrailleCanvas::open();
    screen_.showCanvas(this);
    return kOk;
}

// Passing null makes the screen forget the picture and draw the text cells again in full.
void TerminalGraphics::close() { screen_.showCanvas(nullptr); }

std::string TerminalGraphics::errorText(int code) { return graphicsErrorText(code, columns_, rows_); }

}  // namespace quorvel::platform
