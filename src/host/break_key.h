// Ctrl-C as a key rather than an end: while caught, the interrupt only sets
// a flag that the program takes when it is ready (the terminal sends it on
// as 03h); released, Ctrl-C ends the program as before.
#pragma once

namespace quorvel::platform {

class BreakKey {
public:
    virtual ~BreakKey() = default;
    virtual void catchBreak() = 0;
    virtual void releaseBreak() = 0;
    virtual bool takeBreak() = 0;  // true once per Ctrl-C caught since the last call
};

}  // namespace quorvel::platform
