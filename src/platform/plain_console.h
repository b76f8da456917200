// The terminal as the companion programs use it: standard output as a line
// console (colours and screen control only when it is a terminal, plain text
// otherwise), standard input as a keyboard read without echo (no terminal
// means no key ever comes; a cursor or function key reads as Esc), and the
// terminal bell as the speaker.
#pragma once

#include <string>
#include <string_view>

#include "host/keyboard.h"
#include "host/speaker.h"
#include "host/text_console.h"

namespace quorvel::platform {

class PlainConsole : public TextConsole {
public:
    PlainConsole();
    ~PlainConsole() override;  // puts colour and cursor back when it changed them
    PlainConsole(const PlainConsole&) = delete;
    PlainConsole& operator=(const PlainConsole&) = delete;

    void write(std::string_view text) override;
    void setTextColor(int color) override;
    void clearScreen() override;
    void setCursorVisible(bool visible) override;

private:
    void emit(std::string_view bytes);
    bool terminal_;
    bool colorChanged_ = false;
    bool cursorHidden_ = false;
};

// Text bound for a terminal with every control character that could start a
// terminal command (Esc and the rest, except CR, LF, tab, backspace and BEL)
// shown as '?': file contents must never drive the terminal.
std::string terminalSafe(std::string_view text);
// The ANSI select-graphic-rendition sequence for a PC colour 0-15.
std::string ansiColor(int color);

// Its time-outs are program time, lasting 1/clockSpeed as long on the host.
class PlainKeyboard : public Keyboard {
public:
    explicit PlainKeyboard(int clockSpeed = 1);
    bool keyAvailable() override;
    int readKey() override;  // 0 at once when there is no terminal
    bool waitForKeyOrTimeout(int timeoutMs) override;

private:
    bool pollKey(int timeoutMs);  // reads one byte into pending_ when one comes in time
    void discardSequence();
    bool terminal_;
    int speed_;
    int pending_ = -1;  // a byte read ahead, -1 for none
};

// The speaker as the terminal bell: one bell per tone, none without a terminal.
class TerminalBell : public Speaker {
public:
    void toneOn(int frequencyHz) override;
    void toneOff() override {}
};

}  // namespace quorvel::platform
