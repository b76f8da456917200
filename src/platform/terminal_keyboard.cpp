// Terminal input through poll(); see terminal_keyboard.h.
#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/monotonic_clock.h"

namespace quorvel::platform {

namespace {

// The Esc time-out and the waits run on a clock that setting the calendar
// clock never moves.
std::int64_t monotonicMs() { return monotonicMilliseconds(); }

}  // namespace

bool TerminalKeyboard::keyAvailable()
{
    screen_.present();
    if (!decoder_.keyReady()) takeInput(0);
    return decoder_.keyReady();
}

int TerminalKeyboard::readKey()
{
    while (!waitForKeyOrTimeout(60000)) {
    }
    return decoder_.takeKey();
}

bool TerminalKeyboard::waitForKeyOrTimeout(int timeoutMs)
{
    std::int64_t deadline = monotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        screen_.present();
        if (decoder_.keyReady()) return true;
        std::int64_t left = deadline - monotonicMs();
        takeInput(left > 0 ? static_cast<int>(left) : 0);
        if (decoder_.keyReady()) return true;
        if (left <= 0) return false;
    }
}

void TerminalKeyboard::takeInput(int timeoutMs)
{
    std::int64_t now = monotonicMs();
    decoder_.advanceTime(now);
    if (decoder_.keyReady()) return;
    int settle = decoder_.msUntilSettled(now);
    int wait = (settle >= 0 && settle < timeoutMs) ? settle : timeoutMs;

    pollfd input{inputFd_, POLLIN, 0};
    int ready = ::poll(inputClosed_ ? nullptr : &input, inputClosed_ ? 0 : 1, wait);
    if (ready > 0 && (input.revents & POLLIN)) {
        char bytes[64];
        ssize_t count = ::read(inputFd_, bytes, sizeof bytes);
        if (count > 0)
            decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), monotonicMs());
        else if (count == 0 || (errno != EINTR && errno != EAGAIN))
            inputClosed_ = true;
    } else if (ready > 0) {
        inputClosed_ = true;  // hang-up or error without data
    }
    decoder_.advanceTime(monotonicMs());
}

}  // namespace quorvel::platform
