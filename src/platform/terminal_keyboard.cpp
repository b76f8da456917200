// Terminal input through poll(); see terminal_keyboard.h. The Esc time-out
// and the waits run on the monotonic clock, which setting the calendar clock
// never moves.
#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/host_time.h"

namespace quorvel::platform {

namespace {
constexpr int kPendingPresentMs = 50;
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
    std::int64_t deadline = monotonicMilliseconds() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        screen_.present();
        if (decoder_.keyReady()) return true;
        std::int64_t left = deadline - monotonicMilliseconds();
        int wait = left > 0 ? static_cast<int>(left) : 0;
        // A picture whose showing was put off is shown once its time comes.
        if (terminal_ && terminal_->presentPending()) wait = std::min(wait, kPendingPresentMs);
        takeInput(wait);
        if (decoder_.keyReady()) return true;
        if (left <= 0) return false;
    }
}

void TerminalKeyboard::takeInput(int timeoutMs)
{
    std::int64_t now = monotonicMilliseconds();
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
            decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), monotonicMilliseconds());
        else if (count == 0 || (errno != EINTR && errno != EAGAIN))
            inputClosed_ = true;
    } else if (ready > 0) {
        inputClosed_ = true;  // hang-up or error without data
    }
    decoder_.advanceTime(monotonicMilliseconds());
}

}  // namespace quorvel::platform
