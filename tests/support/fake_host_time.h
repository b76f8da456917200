// The host's clocks for tests of the program clock: the calendar and the
// monotonic clock stand still until a test moves them, and a sleep moves
// both by the time slept and notes it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host_time.h"

namespace quorvel::testing {

class FakeHostTime : public platform::HostTime {
public:
    explicit FakeHostTime(std::int64_t calendarSeconds = 1600000000) : calendarUs_(calendarSeconds * 1000000) {}
    std::int64_t calendarMicroseconds() override { return calendarUs_; }
    std::int64_t monotonicMicroseconds() override { return monotonicUs_; }
    void sleepMicroseconds(std::int64_t us) override
    {
        sleeps.push_back(us);
        if (us > 0) pass(us);
    }

    void pass(std::int64_t us)
    {
        calendarUs_ += us;
        monotonicUs_ += us;
    }
    void setCalendar(std::int64_t us) { calendarUs_ = us; }  // the host's clock set: monotonic stays

    std::vector<std::int64_t> sleeps;  // every sleep asked for, microseconds

private:
    std::int64_t calendarUs_;
    std::int64_t monotonicUs_ = 5000000000;
};

}  // namespace quorvel::testing
