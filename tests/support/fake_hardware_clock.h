// A hardware clock for tests: it runs with the FakeClock at a chosen
// distance from it, or cannot be read at all.
#pragma once

#include <cstdint>
#include <optional>

#include "host/hardware_clock.h"
#include "support/fakes.h"

namespace quorvel::testing {

class FakeHardwareClock : public platform::HardwareClock {
public:
    explicit FakeHardwareClock(FakeClock& clock) : clock_(clock) {}
    std::optional<std::int32_t> read() override
    {
        ++reads;
        if (broken) return std::nullopt;
        return static_cast<std::int32_t>(clock_.now() + ahead);
    }
    // The next reading gives this time (and the clock runs on from it).
    void showTime(std::int32_t seconds) { ahead = static_cast<std::int64_t>(seconds) - clock_.now(); }

    std::int64_t ahead = 0;  // seconds the hardware clock reads ahead of the FakeClock
    bool broken = false;
    int reads = 0;

private:
    FakeClock& clock_;
};

}  // namespace quorvel::testing
