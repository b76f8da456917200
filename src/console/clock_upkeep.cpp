// Clock drift correction; see clock_upkeep.h.
#include "console/clock_upkeep.h"

#include <cstdlib>

#include "console/time_text.h"
#include "platform/civil_time.h"
#include "platform/files.h"

namespace quorvel::console {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Held as 64 bits, so adding it to a 32-bit reference time is done in 64 bits and cannot wrap near
// the end of the 32-bit range.
constexpr std::int64_t kStaleReferenceSeconds = 3 * kSecondsPerDay;
constexpr int kTickPollMs = 10;
constexpr int kTickWaitLimitMs = 1500;  // a clock whose seconds never change is read as it is
constexpr int kBoxBackground = 1, kNoticeForeground = 14, kErrorForeground = 12;
constexpr int kReportWaitMs = 1500;

std::int32_t readOnce(platform::Host& host, platform::HardwareClock& hardware)
{
    std::optional<std::int32_t> reading = hardware.read();
    return reading ? *reading : host.clock.now();
}

void writeClockAdjustRecord(const ClockAdjustRecord& record)
{
    platform::replaceFile(kClockAdjustFileName, encodeClockAdjustRecord(record));  // silent, as ever
}

// The date text keeps its own line feed here, which ends the log line. When the file cannot be
// opened the entry is dropped and the clock work goes on.
void appendDebugLine(std::int64_t correction, std::int32_t hardwareTime)
{
    std::FILE* file = platform::openFile(kDebugFileName, "a");
    if (!file) return;
    platform::writeText(file, formatLine("Clock update: added %ld seconds @ %s", static_cast<long>(correction),
                                         platform::standardDateText(hardwareTime).c_str()));
    std::fclose(file);
}

// What the drift correction found. A due correction moves the reference
// point only once the clock has been set (pending holds the record for it).
struct DriftStep {
    std::int64_t correction = 0;  // seconds to add to the hardware clock's time
    std::int64_t elapsed = 0;     // seconds since the reference point, 0 when it was reset
    std::int32_t hw = 0;          // the hardware clock's reading the step was taken at
    std::int32_t previous = 0;    // the reference point found
    // Set only when at least one whole interval has passed; advanced means nothing until then.
    bool pending = false;
    ClockAdjustRecord advanced;
};

// Gives the stored reference point only if the file is complete and was written for the same rate.
// Otherwise counting starts afresh at hw, and that is written at once, so the caller finds no
// elapsed time and makes no correction in this run.
ClockAdjustRecord currentReference(std::int32_t hw, std::int16_t rate)
{
    ClockAdjustRecord found;
    std::FILE* file = platform::openFile(kClockAdjustFileName, "rb");
    bool whole = file && readClockAdjustRecord(file, found);
    if (file) std::fclose(file);
    if (whole && found.adjustRate == rate) return found;
    ClockAdjustRecord fresh{hw, rate};
    writeClockAdjustRecord(fresh);
    return fresh;
}

// Works out the correction but does not store a due one: clockAdjust writes advanced after the
// clock has been set. The rate must not be 0, because the day is divided by it.
DriftStep takeDriftStep(platform::Host& host, const ConsoleStyle& style, std::int32_t hw, std::int16_t rate)
{
    DriftStep step;
    step.hw = hw;
    // Seconds in which the clock drifts by one second, rounded down: rate 10 gives 8640, rate -7
    // gives 12342. Even the largest 16-bit rate leaves 2, so the division by interval below never
    // meets zero.
    std::int64_t interval = std::llabs(kSecondsPerDay / rate);
    ClockAdjustRecord reference = currentReference(hw, rate);
    step.previous = reference.lastAdjustTime;
    // A reference exactly three days old already counts as stale, and one later than hw means the
    // hardware clock was set back. Either way counting restarts at hw, with correction and elapsed
    // left at 0.
    if (reference.lastAdjustTime + kStaleReferenceSeconds <= hw || hw < reference.lastAdjustTime) {
        writeClockAdjustRecord({hw, rate});
        messageBox(host, style,
                   formatLine("Last time adjust too long ago, no adjustment made.\r\nNext adjustment in %ld seconds",
                              static_cast<long>(interval)),
                   kMessageTimed, kBoxBackground, kNoticeForeground, 2000);
        return step;
    }
    step.elapsed = static_cast<std::int64_t>(hw) - reference.lastAdjustTime;
    // Only whole intervals count. With rate 10 and 20000 seconds elapsed, steps is 2 and the
    // reference moves 17280 seconds; the other 2720 stay in the count for next time. Moving it to
    // hw instead would lose them.
    std::int64_t steps = step.elapsed / interval;
    if (steps > 0) {
        step.pending = true;
        step.advanced = {static_cast<std::int32_t>(reference.lastAdjustTime + steps * interval), rate};
        step.correction = rate > 0 ? steps : -steps;
    }
    return step;
}

std::string reportText(std::int32_t setTo, const DriftStep& step)
{
    std::string text = formatLine("- Set dos clock to %s", dateText(setTo).c_str());
    text += formatLine(" from Hardware clock.\r\n- Adjusted hardware clock by %ld seconds.",
                       static_cast<long>(step.correction));
    // With no rate, or a reference just reset, elapsed is 0 and previous holds nothing worth
    // showing.
    if (step.elapsed > 0)
        text += formatLine("\r\n- Last adjustment to hardware clock was made on:\r\n                   %s",
                           dateText(step.previous).c_str());
    return text.substr(0, kLineBufferSize - 1);
}

}  // namespace

// The time comes first and the rate second, the order in which readClockAdjustRecord takes them
// back.
std::string encodeClockAdjustRecord(const ClockAdjustRecord& record)
{
    std::string bytes;
    platform::putI32(bytes, record.lastAdjustTime);
    platform::putI16(bytes, record.adjustRate);
    return bytes;
}

bool readClockAdjustRecord(std::FILE* file, ClockAdjustRecord& record)
{
    return platform::readI32(file, record.lastAdjustTime) && platform::readI16(file, record.adjustRate);
}

std::int32_t readHardwareClock(platform::Host& host, platform::HardwareClock& hardware, bool waitForTick)
{
    std::int32_t first = readOnce(host, hardware);
    if (!waitForTick) return first;
    // The limit is longer than one second, so a running clock changes within it. The sum counts
    // the sleeps asked for, at most 150 of them, not measured time.
    for (int waited = 0; waited < kTickWaitLimitMs; waited += kTickPollMs) {
        host.clock.sleepMs(kTickPollMs);
        std::int32_t now = readOnce(host, hardware);
        if (now != first) return now;
    }
    return readOnce(host, hardware);
}

int clockAdjust(platform::Host& host, const ConsoleStyle& style, platform::HardwareClock& hardware, std::int16_t rate,
                bool debug)
{
    DriftStep step;
    // This step may hold a timed box open for about two seconds, so the clock is read again
    // afterwards, at a tick, and the time set is current. Rate 0 skips the step and leaves the
    // correction at 0.
    if (rate != 0) step = takeDriftStep(host, style, readHardwareClock(host, hardware, false), rate);
    std::int32_t hw = readHardwareClock(host, hardware, true);
    auto setTo = static_cast<std::int32_t>(hw + step.correction);
    std::string why;
    // Leaving here, before the record is written, keeps the old reference point, so the same drift
    // is found again on the next run.
    if (int error = host.clock.setTime(setTo, &why); error != 0) {
        std::string text = formatLine("Could not set dos clock to %s:\r\n%s.\r\nNo drift correction made.",
                                      dateText(setTo).c_str(), why.c_str());
        messageBox(host, style, text, kMessageTimed, kBoxBackground, kErrorForeground, 2000);
        return error;
    }
    if (step.pending) {
        writeClockAdjustRecord(step.advanced);
        if (debug) appendDebugLine(step.correction, step.hw);
    }
    messageBox(host, style, reportText(setTo, step), kMessageStays, kBoxBackground, kNoticeForeground, 2000);
    // A box that stays returns at once, so this wait is what gives the user time to read it; a key
    // ends it early.
    waitForKey(host, kReportWaitMs);
    return 0;
}

}  // namespace quorvel::console
