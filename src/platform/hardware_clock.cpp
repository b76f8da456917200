// The RTC device as the hardware clock; see hardware_clock.h.
#include "platform/hardware_clock.h"

#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/civil_time.h"
#include "platform/host_time.h"

namespace quorvel::platform {

namespace {

// Gives nothing when the device cannot be opened or the ioctl fails. The kernel's rtc_time counts
// as std::tm does, months from 0 and years from 1900, so the fields are copied without adjustment;
// the weekday, day of year and daylight flag stay zero.
std::optional<std::tm> readRtc(const std::string& device)
{
    int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    rtc_time rtc{};
    int result = ::ioctl(fd, RTC_RD_TIME, &rtc);
    ::close(fd);
    if (result != 0) return std::nullopt;
    std::tm t{};
    t.tm_sec = rtc.tm_sec;
    t.tm_min = rtc.tm_min;
    t.tm_hour = rtc.tm_hour;
    t.tm_mday = rtc.tm_mday;
    t.tm_mon = rtc.tm_mon;
    t.tm_year = rtc.tm_year;
    return t;
}

}  // namespace

bool adjtimeSaysLocal(const std::string& adjtimeText)
{
    std::istringstream in(adjtimeText);
    std::string line;
    // After three reads line holds the third line. A shorter text, including the empty one read()
    // passes when the file cannot be opened, gives false, so the RTC is then taken as UTC.
    for (int i = 0; i < 3; ++i)
        if (!std::getline(in, line)) return false;
    return line.rfind("LOCAL", 0) == 0;
}

RtcHardwareClock::RtcHardwareClock(Clock& programClock, std::string device, std::string adjtimeFile)
    : programClock_(programClock), device_(std::move(device)), adjtimeFile_(std::move(adjtimeFile))
{
}

std::optional<std::int32_t> RtcHardwareClock::read()
{
    std::optional<std::tm> rtc = readRtc(device_);
    if (!rtc) return std::nullopt;
    std::ifstream adjtime(adjtimeFile_);
    std::stringstream text;
    text << adjtime.rdbuf();
    std::int64_t seconds = adjtimeSaysLocal(text.str()) ? fromLocalBreakdown(*rtc) : fromUtcBreakdown(*rtc);
    // With the program clock an hour ahead of the host this is 3600000, so 3600 seconds are added;
    // an RTC 5 seconds behind the host then also reads 5 seconds behind the program clock.
    double programAheadMs = static_cast<double>(programClock_.milliseconds() - hostMilliseconds());
    return static_cast<std::int32_t>(seconds + std::llround(programAheadMs / 1000.0));
}

}  // namespace quorvel::platform
