// When a pass is due and which pass runs next: the timing rules that the
// main loop, the alarm and the commands share.
#pragma once

#include <cstdint>

#include "station/config.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

struct DueSettings {
    int beforeLOS = 30;         // a pass is only started while now < LOS - beforeLOS
    int abortMin = 60;          // least seconds before its abort time at which a pass starts
    int startElevationMin = 1;  // degrees
};

// The due settings of the configuration in force.
DueSettings dueSettings(const Config& config);

// True when now lies in the pass's window for the given lead (seconds before
// AOS): after AOS - lead, before the abort limit and LOS - beforeLOS, and the
// pass rises high enough. An abort time of exactly 0 is never due.
bool isPassDue(std::int32_t now, const PassRecord& pass, int lead, const DueSettings& settings);

// True while the pass is due with the alarm's lead (beepBefore) and may
// sound: its priority is not 0, or beepOnZeroPriority is set.
bool isInAlarmWindow(std::int32_t now, const PassRecord& pass, const Config& config);

// The first pass from the index on that rises at least to its satellite's
// own minimum elevation and to startElevationMin and whose priority is not
// 0; the last pass of the list when none does.
int nextRunnablePass(const PassList& list, const PriorityTable& table, int from, int startElevationMin);

}  // namespace quorvel::scheduler
