// The due test and the next runnable pass; see pass_timing.h.
#include "station/pass_timing.h"

namespace quorvel::scheduler {

DueSettings dueSettings(const Config& config)
{
    // The values go in by position, so they must follow the member order of DueSettings; its
    // members are all int, and a swap would still compile.
    return DueSettings{config.beforeLOS, config.abortMin, config.startElevationMin};
}

bool isPassDue(std::int32_t now, const PassRecord& pass, int lead, const DueSettings& settings)
{
    // 64-bit arithmetic: the differences of 32-bit times must not wrap.
    std::int64_t t = now;
    // With an AOS of 1000 and a lead of 30, second 970 is still too early and 971 is the first
    // that passes.
    if (t <= static_cast<std::int64_t>(pass.aos) - lead) return false;
    if (pass.abortTime == 0) return false;
    // A negative abort time skips this test and so sets no limit. The lead counts here too: abort
    // time 2000, abortMin 60 and lead 30 refuse from second 1910 on.
    if (pass.abortTime > 0 && t >= static_cast<std::int64_t>(pass.abortTime) - settings.abortMin - lead) return false;
    if (t >= static_cast<std::int64_t>(pass.los) - settings.beforeLOS) return false;
    return pass.maxElevation >= settings.startElevationMin;
}

bool isInAlarmWindow(std::int32_t now, const PassRecord& pass, const Config& config)
{
    return isPassDue(now, pass, config.beepBefore, dueSettings(config)) &&
           (pass.priority > 0 || config.beepOnZeroPriority);
}

int nextRunnablePass(const PassList& list, const PriorityTable& table, int from, int startElevationMin)
{
    // An empty list makes last -1, which is then the result. Otherwise the fallback pass may fail
    // the very tests of the loop, so a returned index does not prove that the pass is runnable.
    int last = list.count() - 1;
    for (int i = from < 0 ? 0 : from; i <= last; ++i) {
        const PassRecord& pass = list.at(i);
        if (pass.maxElevation >= satelliteMinElevation(table, pass.name) && pass.maxElevation >= startElevationMin &&
            pass.priority != 0)
            return i;
    }
    return last;
}

}  // namespace quorvel::scheduler
