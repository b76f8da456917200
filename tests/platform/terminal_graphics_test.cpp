// When the terminal can show the graphics canvas, and what the error box says when not.
#include "platform/terminal_graphics.h"

#include <gtest/gtest.h>

namespace quorvel::platform {
namespace {

// The inputs of one decision with both results: the code, and the text made from that code and the
// same size.
struct ShortfallCase {
    bool open;
    const char* term;
    int columns, rows;
    GraphicsShortfall expected;
    const char* text;
};

TEST(TerminalGraphics, OpensOnlyWhereBrailleCanShow)
{
    // The size rows sit one cell below the limit in one direction each. The linux and dumb rows
    // have a sufficient 80 x 25, so the terminal's name alone refuses them; an empty TERM is
    // treated like dumb.
    const ShortfallCase cases[] = {
        {true, "xterm-256color", 80, 25, kGraphicsReady, "No error"},
        {true, "screen", 132, 50, kGraphicsReady, "No error"},
        {false, "xterm", 80, 25, kNoGraphicsTerminal, "no terminal to draw on"},
        {true, "linux", 80, 25, kLinuxConsole, "the Linux console has no braille font"},
        {true, "dumb", 80, 25, kDumbTerminal, "a dumb terminal cannot draw"},
        {true, "", 80, 25, kDumbTerminal, "a dumb terminal cannot draw"},
        {true, "xterm", 79, 25, kTerminalTooSmall, "terminal is 79 x 25, graphics needs 80 x 25"},
        {true, "xterm", 80, 24, kTerminalTooSmall, "terminal is 80 x 24, graphics needs 80 x 25"},
    };
    for (const ShortfallCase& c : cases) {
        GraphicsShortfall got = graphicsShortfall(c.open, c.term, c.columns, c.rows);
        EXPECT_EQ(got, c.expected) << c.term << " " << c.columns << "x" << c.rows;
        // The size is passed again because the code does not carry it, and the too-small text
        // quotes it.
        EXPECT_EQ(graphicsErrorText(got, c.columns, c.rows), c.text);
    }
}

TEST(TerminalGraphics, WithoutAnOpenDisplayTheCanvasRefusesAndSaysWhy)
{
    // Leaving the screen unopened gives the same refusal wherever the test runs, even from a real
    // terminal.
    TerminalScreen screen;  // never opened
    TerminalGraphics graphics(screen);
    int code = graphics.open();
    EXPECT_EQ(code, kNoGraphicsTerminal);
    EXPECT_EQ(graphics.errorText(code), "no terminal to draw on");
}

}  // namespace
}  // namespace quorvel::platform
