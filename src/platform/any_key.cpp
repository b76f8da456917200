// Reading one key for the command interpreter; see any_key.h.
#include "platform/any_key.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::platform {

namespace {

constexpr int kEscape = 27;

// A key is all the bytes it sends: a function or arrow key sends an escape
// sequence (F1 is Esc O P, Left is Esc [ D), which must not be left for the
// next program to read as keys (Quorvel started again in the station loop
// would take F1's "P" for its priority editor). After the Esc, in raw mode
// with a read time-out of a tenth of a second, this takes the rest of one
// sequence and nothing after it, so keys typed ahead stay keys.
void skipEscapeSequence(int fd)
{
    auto next = [fd] {
        unsigned char byte = 0;
        return ::read(fd, &byte, 1) == 1 ? int{byte} : EOF;
    };
    int introducer = next();
    if (introducer == 'O') {
        next();
    } else if (introducer == '[') {
        for (int byte = next(); byte != EOF && !(byte >= 0x40 && byte <= 0x7E); byte = next()) {
        }
    }
}

}  // namespace

int readAnyKey(std::FILE* in)
{
    int fd = ::fileno(in);
    termios saved{};
    if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &saved) != 0) return std::fgetc(in);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &raw);
    unsigned char key = 0;
    ssize_t got = ::read(fd, &key, 1);
    if (got == 1 && key == kEscape) {
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 1;
        ::tcsetattr(fd, TCSANOW, &raw);
        skipEscapeSequence(fd);
    }
    ::tcsetattr(fd, TCSANOW, &saved);
    if (got == 1 && key == kCtrlC) ::raise(SIGINT);
    return got == 1 ? key : EOF;
}

}  // namespace quorvel::platform
