// The speaker on a terminal, which has only its bell: a tone rings the bell
// once (a burst of tones, such as Morse, at most once a second) and is
// otherwise silent.
#pragma once

#include <cstdint>

#include "host/speaker.h"
#include "textmode/screen.h"

namespace quorvel::platform {

class TerminalSpeaker : public Speaker {
public:
    static constexpr int kBellSpacingMs = 1000;

    explicit TerminalSpeaker(Screen& screen) : screen_(screen) {}
    void toneOn(int frequencyHz) override;
    void toneOff() override {}

private:
    Screen& screen_;
    std::int64_t lastBellMs_ = -1;  // -1: not rung yet
};

}  // namespace quorvel::platform
