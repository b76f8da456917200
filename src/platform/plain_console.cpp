// Standard input and output for the companion programs; see plain_console.h.
#include "platform/plain_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/host_time.h"
#include "platform/system_clock.h"

namespace quorvel::platform {

namespace {

// The terminal settings in force before a key wait, restored by a signal that
// ends the program during the wait so the shell does not inherit echo off.
termios savedTerminal{};
volatile std::sig_atomic_t terminalSaved = 0;

void restoreTerminalAndDie(int signalNumber)
{
    if (terminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Keys without echo and without waiting for Enter, for the life of the guard.
// Between key waits the terminal stays as the child programs expect it.
class RawInput {
public:
    RawInput()
    {
        if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
        termios raw = savedTerminal;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        terminalSaved = 1;
        struct sigaction action {};
        action.sa_handler = restoreTerminalAndDie;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::sigaction(SIGHUP, &action, &oldHup_);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        active_ = true;
    }
    ~RawInput()
    {
        if (!active_) return;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        terminalSaved = 0;
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGHUP, &oldHup_, nullptr);
    }
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

private:
    bool active_ = false;
    struct sigaction oldInt_ {
    }, oldTerm_{}, oldHup_{};
};

bool isControl(unsigned char c)
{
    if (c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a') return false;
    return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string terminalSafe(std::string_view text)
{
    std::string safe(text);
    for (char& c : safe)
        if (isControl(static_cast<unsigned char>(c))) c = '?';
    return safe;
}

std::string ansiColor(int color)
{
    // PC colour order (blue before red) to ANSI order (red before blue).
    static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    color &= 15;
    int base = color >= 8 ? 90 : 30;
    return "\x1b[" + std::to_string(base + kAnsiOfPc[color & 7]) + "m";
}

PlainConsole::PlainConsole() : terminal_(::isatty(STDOUT_FILENO) == 1) {}

PlainConsole::~PlainConsole()
{
    if (colorChanged_) emit("\x1b[0m");
    if (cursorHidden_) emit("\x1b[?25h");
}

void PlainConsole::emit(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void PlainConsole::write(std::string_view text) { emit(terminal_ ? terminalSafe(text) : std::string(text)); }

void PlainConsole::setTextColor(int color)
{
    if (!terminal_) return;
    emit(ansiColor(color));
    colorChanged_ = true;
}

void PlainConsole::clearScreen()
{
    if (terminal_) emit("\x1b[H\x1b[2J");
}

void PlainConsole::setCursorVisible(bool visible)
{
    if (!terminal_) return;
    emit(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorHidden_ = !visible;
}

PlainKeyboard::PlainKeyboard(int clockSpeed) : terminal_(::isatty(STDIN_FILENO) == 1), speed_(clockSpeed) {}

bool PlainKeyboard::pollKey(int timeoutMs)
{
    if (pending_ >= 0) return true;
    std::int64_t waitUs = timeoutMs < 0 ? -1 : hostMicrosecondsFor(timeoutMs, speed_);
    if (!terminal_) {
        realHostTime().sleepMicroseconds(waitUs);
        return false;
    }
    RawInput raw;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = pollMicroseconds(&input, 1, waitUs);
    if (ready <= 0 || !(input.revents & POLLIN)) return false;
    unsigned char byte = 0;
    if (::read(STDIN_FILENO, &byte, 1) != 1) return false;
    if (byte == 27) discardSequence();
    pending_ = byte;
    return true;
}

// The rest of a cursor or function key's escape sequence, which arrives with
// its Esc: the whole key then reads as one Esc instead of a burst of letters.
void PlainKeyboard::discardSequence()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    unsigned char byte = 0;
    while (::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) && ::read(STDIN_FILENO, &byte, 1) == 1) {
    }
}

bool PlainKeyboard::keyAvailable() { return pollKey(0); }

int PlainKeyboard::readKey()
{
    if (!pollKey(-1)) return 0;  // no terminal, or it hung up
    int key = pending_;
    pending_ = -1;
    return key;
}

bool PlainKeyboard::waitForKeyOrTimeout(int timeoutMs) { return pollKey(timeoutMs < 0 ? 0 : timeoutMs); }

void TerminalBell::toneOn(int /*frequencyHz*/)
{
    if (!::isatty(STDOUT_FILENO)) return;
    std::fputc('\a', stdout);
    std::fflush(stdout);
}

}  // namespace quorvel::platform
