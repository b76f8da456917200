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
#include "platform/system_clock.h"

namespace quorvel::platform {

namespace {
constexpr std::int64_t kPendingPresentUs = 50000;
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
    std::int64_t deadline = monotonicMicroseconds() + hostMicrosecondsFor(timeoutMs, speed_);
    for (;;) {
        screen_.present();
        if (decoder_.keyReady()) return true;
        std::int64_t left = deadline - monotonicMicroseconds();
        std::int64_t wait = left > 0 ? left : 0;
        // A picture whose showing was put off is shown once its time comes.
        if (terminal_ && terminal_->presentPending()) wait = std::min<std::int64_t>(wait, kPendingPresentUs);
        takeInput(wait);
        if (decoder_.keyReady()) return true;
        if (left <= 0) return false;
    }
}

void TerminalKeyboard::takeInput(std::int64_t timeoutUs)
{
    std::int64_t now = monotonicMilliseconds();
    decoder_.advanceTime(now);
    if (decoder_.keyReady()) return;
    std::int64_t settle = static_cast<std::int64_t>(decoder_.msUntilSettled(now)) * 1000;
    std::int64_t wait = (settle >= 0 && settle < timeoutUs) ? settle : timeoutUs;

    pollfd input{inputFd_, POLLIN, 0};
    int ready = pollMicroseconds(inputClosed_ ? nullptr : &input, inputClosed_ ? 0 : 1, wait);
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
