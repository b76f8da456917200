// The host clock with an optional start instant; see system_clock.h.
#include "platform/system_clock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/civil_time.h"
#include "platform/host_time.h"

namespace quorvel::platform {

namespace {

// Takes exactly the given count of digits and leaves pos just past them. After a failure pos may
// stand partway through, so callers give up at once.
bool readNumber(std::string_view text, std::size_t& pos, int digits, int& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
        value = value * 10 + (text[pos] - '0');
    }
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<std::int64_t> parseStartInstant(std::string_view text)
{
    if (!text.empty() && text[0] == '@') {
        std::string digits(text.substr(1));
        if (digits.empty()) return std::nullopt;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
        // would otherwise refuse a good number.
        errno = 0;
        long long value = std::strtoll(digits.c_str(), &end, 10);
        // Calendar seconds are signed 32-bit; anything beyond is no instant.
        if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return value;
    }
    std::size_t pos = 0;
    int year, month, day, hour, minute, second;
    // The chain stops at the first mismatch, so the fields are read further down only when every
    // one of them has been set.
    if (!readNumber(text, pos, 4, year) || !expect(text, pos, '-') || !readNumber(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readNumber(text, pos, 2, hour) || !expect(text, pos, ':') || !readNumber(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readNumber(text, pos, 2, second))
        return std::nullopt;
    if (pos < text.size() && !expect(text, pos, 'Z')) return std::nullopt;
    // Comparing pos with the size refuses anything after the optional Z. Second 60 is let through
    // for a leap second; timegm carries it into the next minute.
    if (pos != text.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC whatever the host's time zone, with or without the Z.
    auto instant = static_cast<std::int64_t>(::timegm(&utc));
    if (instant < INT32_MIN || instant > INT32_MAX) return std::nullopt;
    return instant;
}

std::optional<int> parseClockSpeed(std::string_view text)
{
    // At most four digits keep the sum far from overflow. A leading zero is refused, so "0" and
    // "02" both give nothing.
    if (text.empty() || text.size() > 4 || text[0] == '0') return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kFastestClockSpeed) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseHostInstant(std::string_view text)
{
    // Without a point, find gives npos and the first substr takes the whole text. "12" is
    // accepted, "12." is not.
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Twelve digits of seconds times 1000000 stay below 10^18, which fits in 64 bits.
    if (whole.empty() || whole.size() > 12 || fraction.size() > 6 ||
        (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    std::int64_t seconds = 0, micro = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    // A short fraction is filled with zeros to six digits: "12.5" gives 500000 microseconds and so
    // 12500000 in all.
    for (std::size_t i = 0; i < 6; ++i) {
        char c = i < fraction.size() ? fraction[i] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        micro = micro * 10 + (c - '0');
    }
    return seconds * 1000000 + micro;
}

ClockStart clockStartFromEnvironment()
{
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value ? value : "");
    };
    ClockStart start;
    start.startSeconds = parseStartInstant(variable("QUORVEL_START"));
    start.speed = parseClockSpeed(variable("QUORVEL_SPEED")).value_or(1);
    // The host instant only says when the start instant held, so it is not read without one.
    if (start.startSeconds) start.startHostUs = parseHostInstant(variable("QUORVEL_START_HOST"));
    return start;
}

std::int64_t hostMicrosecondsFor(std::int64_t programMs, int speed)
{
    if (programMs <= 0) return 0;
    if (speed < 1) speed = 1;
    // Rounded up so that a sleep is not short in program time: 10 ms at speed 3 gives 3334
    // microseconds, where 3333 would make only 9.999 ms.
    return (programMs * 1000 + speed - 1) / speed;
}

namespace {

constexpr std::int64_t kLongestHandOverUs = 60 * 1000000LL;  // a child's start, however slow

// value / unit rounded down: a moment before 1970 is still on the line.
std::int64_t floorDivide(std::int64_t value, std::int64_t unit)
{
    // Plain division rounds toward zero. For -1500 by 1000 this gives -(2499 / 1000) = -2, not -1.
    return value >= 0 ? value / unit : -((-value + unit - 1) / unit);
}

}  // namespace

SystemClock::SystemClock() : SystemClock(realHostTime(), clockStartFromEnvironment()) {}

SystemClock::SystemClock(HostTime& host, const ClockStart& start)
    : host_(host), speed_(start.speed >= 1 && start.speed <= kFastestClockSpeed ? start.speed : 1)
{
    // A changed speed alone also makes the clock the program's own, which setTime and handOver go
    // by.
    own_ = start.startSeconds.has_value() || speed_ != 1;
    // Needs speed_ to be set already, since that decides which host clock is read; the anchor and
    // later readings must come from the same one.
    anchorHostUs_ = hostMicroseconds();
    std::int64_t calendarUs = host_.calendarMicroseconds();
    anchorProgramUs_ = calendarUs;
    if (!start.startSeconds) return;
    anchorProgramUs_ = *start.startSeconds * 1000000;
    if (start.startHostUs) {
        // Time spent since the hand-over is added at program speed: 2 host seconds at speed 3 move
        // the start on by 6. A gap that is negative or above the limit is ignored, and the clock
        // begins at the start instant itself.
        std::int64_t since = calendarUs - *start.startHostUs;
        if (since >= 0 && since <= kLongestHandOverUs) anchorProgramUs_ += since * speed_;
    }
}

std::int64_t SystemClock::hostMicroseconds()
{
    // At speed 1 the program follows changes of the host's calendar; at other speeds the monotonic
    // clock keeps such a change from being multiplied.
    return speed_ == 1 ? host_.calendarMicroseconds() : host_.monotonicMicroseconds();
}

std::int64_t SystemClock::programMicroseconds()
{
    // With speed 1 and no start instant both anchors are the host's calendar time, so the result
    // follows that calendar.
    return anchorProgramUs_ + (hostMicroseconds() - anchorHostUs_) * speed_;
}

std::int32_t SystemClock::now() { return static_cast<std::int32_t>(milliseconds() / 1000); }

std::int64_t SystemClock::milliseconds() { return floorDivide(programMicroseconds(), 1000); }

void SystemClock::sleepMs(int ms) { host_.sleepMicroseconds(hostMicrosecondsFor(ms, speed_)); }

// Uses no anchor, so setTime does not move it.
std::int64_t SystemClock::steadyMilliseconds() { return host_.monotonicMicroseconds() * speed_ / 1000; }

std::vector<std::pair<std::string, std::string>> SystemClock::handOver()
{
    // A clock that is not the program's own has nothing to pass on.
    if (!own_) return {};
    std::int64_t programUs = programMicroseconds();
    // QUORVEL_START holds whole seconds, so the part beyond is moved into the host instant. At
    // 10.6 program seconds and speed 2, second is 10 and the host instant lies 0.3 s back; the
    // constructor's sum turns that into 0.6 again.
    std::int64_t second = floorDivide(programUs, 1000000);
    // The host's calendar time at which the program clock showed that second.
    std::int64_t hostUs = host_.calendarMicroseconds() - (programUs - second * 1000000) / speed_;
    char host[32];
    // The fraction is padded on the left: 5000 microseconds must be written ".005000", as
    // parseHostInstant would read ".5000" as half a second.
    std::snprintf(host, sizeof host, "%lld.%06lld", static_cast<long long>(hostUs / 1000000),
                  static_cast<long long>(hostUs % 1000000));
    return {{"QUORVEL_START", "@" + std::to_string(second)},
            {"QUORVEL_SPEED", std::to_string(speed_)},
            {"QUORVEL_START_HOST", host}};
}

int SystemClock::setTime(std::int32_t calendarSeconds, std::string* why)
{
    if (own_) {
        // A clock started at a chosen instant is the program's own: move it, not the host's.
        anchorHostUs_ = hostMicroseconds();
        // Both anchors move together, so the time elapsed before this call is not counted again.
        anchorProgramUs_ = static_cast<std::int64_t>(calendarSeconds) * 1000000;
        return 0;
    }
    timespec ts{calendarSeconds, 0};
    if (::clock_settime(CLOCK_REALTIME, &ts) == 0) return 0;
    // Kept at once, before building the message can change errno.
    int error = errno;
    if (why) *why = error == EPERM ? "no permission to set the system clock" : std::strerror(error);
    return error;
}

}  // namespace quorvel::platform
