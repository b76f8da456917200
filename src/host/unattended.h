// A station left to itself: the station loop (quorvel-station) runs the
// program with nobody at the keyboard. A box that waits for a key then goes
// on by itself after a while, as a key would have, and what the operator
// would have read goes to the station's log.
#pragma once

#include <string_view>

namespace quorvel::platform {

class Unattended {
public:
    virtual ~Unattended() = default;
    virtual int keyWaitMs() const = 0;               // how long a box waits for a key
    virtual void report(std::string_view line) = 0;  // one line (no line end) for the station's log
};

}  // namespace quorvel::platform
