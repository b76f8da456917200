// The host clock with an optional start instant; see system_clock.h.
#include "platform/system_clock.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/civil_time.h"
#include "platform/host_time.h"

namespace quorvel::platform {

namespace {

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
        errno = 0;
        long long value = std::strtoll(digits.c_str(), &end, 10);
        // Calendar seconds are signed 32-bit; anything beyond is no instant.
        if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return value;
    }
    std::size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!readNumber(text, pos, 4, year) || !expect(text, pos, '-') || !readNumber(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readNumber(text, pos, 2, hour) || !expect(text, pos, ':') || !readNumber(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readNumber(text, pos, 2, second))
        return std::nullopt;
    if (pos < text.size() && !expect(text, pos, 'Z')) return std::nullopt;
    if (pos != text.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    auto instant = static_cast<std::int64_t>(::timegm(&utc));
    if (instant < INT32_MIN || instant > INT32_MAX) return std::nullopt;
    return instant;
}

SystemClock::SystemClock()
{
    const char* start = std::getenv("QUORVEL_START");
    if (!start || !*start) return;
    if (auto instant = parseStartInstant(start)) {
        offsetMs_ = *instant * 1000 - hostMilliseconds();
        chosenStart_ = true;
    }
}

std::int32_t SystemClock::now() { return static_cast<std::int32_t>(milliseconds() / 1000); }

std::int64_t SystemClock::milliseconds() { return hostMilliseconds() + offsetMs_; }

void SystemClock::sleepMs(int ms) { sleepMilliseconds(ms); }

int SystemClock::setTime(std::int32_t calendarSeconds, std::string* why)
{
    if (chosenStart_) {
        // A clock started at a chosen instant is the program's own: move it, not the host's.
        offsetMs_ = static_cast<std::int64_t>(calendarSeconds) * 1000 - hostMilliseconds();
        return 0;
    }
    timespec ts{calendarSeconds, 0};
    if (::clock_settime(CLOCK_REALTIME, &ts) == 0) return 0;
    int error = errno;
    if (why) *why = error == EPERM ? "no permission to set the system clock" : std::strerror(error);
    return error;
}

}  // namespace quorvel::platform
