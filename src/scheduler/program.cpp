// Wiring and the start-up order; see program.h.
#include "scheduler/program.h"

#include "console/time_text.h"
#include "orbit/kep_loader.h"
#include "scheduler/alarm.h"
#include "scheduler/command_page.h"
#include "scheduler/pass_window.h"
#include "scheduler/schedule_startup.h"

namespace quorvel::scheduler {

namespace {

orbit::KepSettings kepSettings(const Config& config)
{
    return orbit::KepSettings{config.kepFileName, config.twoLineKeps, config.displaySatelliteCaps};
}

int handleKeyOfLoop(Station& station, const CommandHooks& hooks, int key)
{
    CommandContext context{station, station.runner, hooks, {}};
    int result = handleKey(context, key);
    if (result == kCommandFatal) {
        station.fatalExit(context.fatalMessage);
        return kNoLoopExit;
    }
    return result;
}

ScheduleStartHooks scheduleHooks(Station& station)
{
    ScheduleStartHooks hooks;
    hooks.runChild = runCommandThrough(station.runner);
    return hooks;
}

}  // namespace

void wireProgramParts(ProgramParts& parts)
{
    LoopParts& loop = parts.loop;
    const CommandHooks& hooks = parts.hooks;
    loop.handleKey = [&hooks](Station& station, LoopState&, int key) { return handleKeyOfLoop(station, hooks, key); };
    loop.drawCommandPage = [](Station& station, int step) { drawCommandPage(station, step); };
    loop.drawStatusLines = [](Station& station, const std::string& countdown) {
        drawStatusLines(station, countdown, station.host.clock.now());
    };
    loop.soundAlarm = [](Station& station) { return soundAlarm(station, station.runner); };
    loop.reloadElementSets = [](Station& station) {
        orbit::loadKepSets(station.keps, kepSettings(station.config), true);
    };
}

void runStation(Station& station, LoopState& loop, ProgramParts& parts)
{
    Config& config = station.config;
    station.refreshStyle();
    setUpChildRuns(station.runner, config);

    ScheduleAtStart schedule;
    std::string fatalMessage;
    if (loadScheduleAtStart(station.host, station.style, config, station.suffix, scheduleHooks(station), schedule,
                            fatalMessage) == kScheduleFatal) {
        station.fatalExit(fatalMessage);
        return;
    }
    station.list = std::move(schedule.list);
    station.priorities = std::move(schedule.priorities);
    station.commandPage = schedule.consoleState.commandPage;
    station.lastRunText = schedule.lastRunText;

    station.host.screen.setCursorVisible(false);
    orbit::loadKepSets(station.keps, kepSettings(config), false);
    redrawMain(station, parts.loop, false);
    startOfRun(station, loop, parts.loop);
    if (!station.end.ended) runMainLoop(station, loop, parts.loop);
}

}  // namespace quorvel::scheduler
