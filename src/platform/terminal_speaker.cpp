// The bell as the speaker; see terminal_speaker.h.
#include "platform/terminal_speaker.h"

#include "platform/host_time.h"

namespace quorvel::platform {

void TerminalSpeaker::toneOn(int frequencyHz)
{
    if (frequencyHz <= 0) return;
    std::int64_t now = monotonicMilliseconds();
    if (lastBellMs_ >= 0 && now - lastBellMs_ < kBellSpacingMs) return;
    lastBellMs_ = now;
    screen_.bell();
}

}  // namespace quorvel::platform
