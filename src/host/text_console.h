// The line console of the companion programs (the pass launcher and the
// message monitor): text written in sequence, a text colour, a clear screen
// and the cursor shown or hidden. They write to standard output rather than
// to the cell screen, so that what they print stays in the terminal for the
// programs that run after them.
#pragma once

#include <string_view>

#include "host/clock.h"
#include "host/commands.h"
#include "host/keyboard.h"
#include "host/speaker.h"

namespace quorvel::platform {

class TextConsole {
public:
    virtual ~TextConsole() = default;
    virtual void write(std::string_view text) = 0;
    virtual void setTextColor(int color) = 0;  // PC colour 0-15 (7 light grey, 15 white)
    virtual void clearScreen() = 0;
    virtual void setCursorVisible(bool visible) = 0;
};

// What a companion program touches, built by its main() or by a test.
struct CompanionHost {
    TextConsole& console;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    Commands& commands;
};

}  // namespace quorvel::platform
