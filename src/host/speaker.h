// The PC speaker: a tone at a frequency until it is switched off.
#pragma once

namespace quorvel::platform {

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void toneOn(int frequencyHz) = 0;
    virtual void toneOff() = 0;
};

}  // namespace quorvel::platform
