// The daily batch; see daily_batch.h.
#include "scheduler/daily_batch.h"

#include <cstdio>
#include <ctime>

#include "platform/civil_time.h"
#include "platform/files.h"
#include "station/station_names.h"
#include "station/text_fields.h"

namespace quorvel::scheduler {

namespace {

// Decides on each call whether the daily batch is due, and runs it when the next pass leaves
// enough time. The target time of the last run is kept in the state and in a small file, so a
// restart does not repeat the day's batch. Calls before the target get the seconds left.
constexpr std::int64_t kSecondsPerDay = 86400;

// Today's local date at the hour (the characters before the third) and
// minute (from the fourth) of an "HH:MM" text, second 0.
std::int32_t targetToday(std::string_view dailyBatchTime, std::int32_t now)
{
    std::tm t = platform::localBreakdown(now);
    // Hour and minute are read from fixed places, so the hour needs two digits, as in "03:30".
    t.tm_hour = leadingNumber(column(dailyBatchTime, 0, 2));
    t.tm_min = leadingNumber(column(dailyBatchTime, 3, 2));
    t.tm_sec = 0;
    return platform::fromLocalBreakdown(t);
}

std::int32_t readLastDailyBatch()
{
    platform::OpenFile file(kDailyBatchFileName, "rb");
    if (!file) return 0;
    std::int32_t last = 0;
    if (!platform::readI32(file.get(), last)) last = 0;
    return last;
}

}  // namespace

DailyBatchSettings dailyBatchSettings(const Config& config, int lead, char suffix)
{
    return DailyBatchSettings{config.dailyBatchTime, config.dailyBatchRunSeconds, lead, suffix};
}

std::int32_t checkDailyBatch(const DailyBatchSettings& settings, const PassRecord& nextPass, std::int32_t now,
                             DailyBatchState& state, const ChildRun& runChild)
{
    if (settings.dailyBatchRunSeconds == 0 || settings.dailyBatchTime.empty()) return kDailyBatchNothing;
    std::int32_t target = targetToday(settings.dailyBatchTime, now);
    // 0 stands for not known: the file is read until a run time is found.
    if (state.lastDailyBatch == 0) state.lastDailyBatch = readLastDailyBatch();
    if (now < target) return target - now;
    // After yesterday's 03:30:00 run, 03:30:00 today still counts as done and 03:30:01 does not.
    if (static_cast<std::int64_t>(state.lastDailyBatch) + kSecondsPerDay >= now) return kDailyBatchNothing;
    // With 600 run seconds and a lead of 120, an AOS 720 seconds away is too near and 721 will do;
    // a refused batch is tried again on later calls.
    if (static_cast<std::int64_t>(nextPass.aos) - settings.lead - now <= settings.dailyBatchRunSeconds)
        return kDailyBatchNothing;
    runDailyBatch(target, settings.suffix, runChild);
    // The target, not the actual time, so a late run does not delay tomorrow's.
    state.lastDailyBatch = target;
    return kDailyBatchRan;
}

void runDailyBatch(std::int32_t target, char suffix, const ChildRun& runChild)
{
    std::string bytes;
    platform::putI32(bytes, target);
    platform::replaceFile(kDailyBatchFileName, bytes);  // unwritten, the batch may run once more
    runChild(suffixedName("daily", suffix, ".bat"));
}

}  // namespace quorvel::scheduler
