// The daily batch: daily.bat (daily%c.bat with the suffix letter), run by
// Quorvel itself once a day at the configured time of day, when the next
// pass leaves it enough time. The target time of the last run survives
// restarts in quorvel1.dat (4 bytes, one int32 calendar time).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "scheduler/child_runner.h"
#include "station/config.h"
#include "station/pass_list.h"

namespace quorvel::scheduler {

inline constexpr const char* kDailyBatchFileName = "quorvel1.dat";

// Held by the caller for the life of the process.
struct DailyBatchState {
    std::int32_t lastDailyBatch = 0;  // target time of the last run; 0: not known yet (read quorvel1.dat)
};

// Results of checkDailyBatch besides the seconds until the target time.
inline constexpr std::int32_t kDailyBatchRan = 0;
inline constexpr std::int32_t kDailyBatchNothing = -1;

struct DailyBatchSettings {
    std::string_view dailyBatchTime;  // "HH:MM" local time; empty: no daily batch
    int dailyBatchRunSeconds = 0;     // seconds the batch needs before the next pass; 0: no daily batch
    int lead = 0;                     // seconds before AOS at which the next pass is started
    char suffix = 0;                  // the station's suffix letter, 0 none
};

// The settings of the configuration in force; they hold a view of its
// dailyBatchTime, so the configuration must outlive them.
DailyBatchSettings dailyBatchSettings(const Config& config, int lead, char suffix);

// Seconds until today's target time while it is still ahead; kDailyBatchRan
// when the batch has just been run; kDailyBatchNothing when there is
// nothing to do (no daily batch, run within the last 24 hours, or the next
// pass starts within dailyBatchRunSeconds).
std::int32_t checkDailyBatch(const DailyBatchSettings& settings, const PassRecord& nextPass, std::int32_t now,
                             DailyBatchState& state, const ChildRun& runChild);

// Records the target time in quorvel1.dat (a file that cannot be written is
// passed over) and runs the daily batch.
void runDailyBatch(std::int32_t target, char suffix, const ChildRun& runChild);

}  // namespace quorvel::scheduler
