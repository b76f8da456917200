// The keyboard on the real terminal: the bytes of standard input go through
// the KeyDecoder. Waiting sleeps in poll() until bytes come or the time is
// up; it never spins. Before every look at the keyboard the screen is
// presented, so what the operator sees is current whenever the program waits
// (a graphics picture at most every 50 ms while it is drawn, and its last
// state within 50 ms once the program waits). Time-outs are program time:
// with a clock running speed times faster they last 1/speed as long.
#pragma once

#include <cstdint>

#include "host/keyboard.h"
#include "platform/terminal_screen.h"
#include "textmode/key_decoder.h"
#include "textmode/screen.h"

namespace quorvel::platform {

class TerminalKeyboard : public Keyboard {
public:
    explicit TerminalKeyboard(Screen& screen, int inputFd = 0, int clockSpeed = 1)
        : screen_(screen), terminal_(dynamic_cast<TerminalScreen*>(&screen)), inputFd_(inputFd), speed_(clockSpeed)
    {
    }

    bool keyAvailable() override;
    int readKey() override;
    bool waitForKeyOrTimeout(int timeoutMs) override;

private:
    // Sleeps up to timeoutUs of host time (or until a pending Esc settles)
    // for input and decodes what came.
    void takeInput(std::int64_t timeoutUs);

    Screen& screen_;
    TerminalScreen* terminal_;  // the same screen when it is the terminal's: it may put a present off
    int inputFd_;
    int speed_;
    KeyDecoder decoder_;
    bool inputClosed_ = false;  // end of file or hang-up: waits only sleep
};

}  // namespace quorvel::platform
