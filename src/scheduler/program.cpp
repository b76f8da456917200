// Wiring and the start-up order; see program.h.
#include "scheduler/program.h"

#include "orbit/kep_loader.h"
#include "orbit/pass_path.h"
#include "orbit/window_state.h"
#include "platform/printer.h"
#include "scheduler/alarm.h"
#include "scheduler/command_page.h"
#include "scheduler/pass_generation.h"
#include "scheduler/pass_window.h"
#include "scheduler/satellite_window_link.h"
#include "scheduler/schedule_startup.h"

namespace quorvel::scheduler {

namespace {

orbit::KepSettings kepSettings(const Config& config)
{
    return orbit::KepSettings{config.kepFileName, config.twoLineKeps, config.displaySatelliteCaps};
}

Generation generationOf(Station& station)
{
    return Generation{station.host, station.style, station.keps, station.orbitCache,
                      generationSettings(station.config, station.suffix, station.style.soundMuted)};
}

LoopExit handleKeyOfLoop(Station& station, const CommandHooks& hooks, int key)
{
    CommandContext context{station, station.runner, hooks};
    OrFatal<LoopExit> result = handleKey(context, key);
    if (result.isFatal()) {
        station.fatalExit(result.fatal());
        return LoopExit::none;
    }
    return result.value();
}

// One drawing of the satellite window; true when a search in it was
// interrupted by a key.
bool drawWindow(Station& station, bool reloadState)
{
    orbit::SatelliteWindowSettings settings = satelliteWindowSettings(station.config, station.style.soundMuted);
    if (station.satelliteWindowKey != 0) {
        station.window.key = station.satelliteWindowKey;
        station.satelliteWindowKey = 0;
    }
    SatelliteWindowLink link(station.host, station.keps, station.orbitCache, settings.search, station.priorities,
                             station.list);
    return orbit::drawSatelliteWindow(station.host, station.style, station.keps, settings, station.window, link,
                                      reloadState) == orbit::kWindowSearchStopped;
}

void listPath(Station& station, int passIndex, int stepSeconds, bool toPrinter)
{
    orbit::SatelliteWindowSettings settings = satelliteWindowSettings(station.config, station.style.soundMuted);
    platform::PrinterStream printer(platform::configuredPrinter());
    listScheduledPassPath(station.host, station.style, station.keps, settings.search.site, station.priorities,
                          station.list, passIndex, stepSeconds, toPrinter, orbit::kNoRotorStop, printer);
}

// After a child run left too few passes: the priority file again, then new passes.
void generateAfterChild(Station& station)
{
    loadPriorityFile(station.host, station.style, station.priorities, station.list,
                     station.config.displaySatelliteCaps, station.config.maximumRuns, station.suffix);
    Generation generation = generationOf(station);
    std::string fatalMessage;
    if (generatePassData(generation, station.priorities, station.list, fatalMessage) == kGenerationFatal)
        station.fatalExit(fatalMessage);
}

}  // namespace

void wireProgramParts(ProgramParts& parts, Station& station)
{
    CommandHooks& hooks = parts.hooks;
    hooks.generatePasses = [](Station& s, int choice, std::string& fatalMessage) {
        Generation generation = generationOf(s);
        return runGenerationChoice(generation, s.priorities, s.list, choice, fatalMessage);
    };
    hooks.listPassPath = listPath;
    hooks.assignAbortTimes = assignAbortTimes;
    hooks.drawSatelliteWindow = [&station] {
        if (satelliteWindowShown(station.config)) drawWindow(station, false);
    };

    LoopParts& loop = parts.loop;
    loop.handleKey = [&hooks](Station& s, LoopState&, int key) { return handleKeyOfLoop(s, hooks, key); };
    loop.drawCommandPage = [](Station& s, int step) { drawCommandPage(s, step); };
    loop.drawStatusLines = [](Station& s, const std::string& countdown) {
        drawStatusLines(s, countdown, s.host.clock.now());
    };
    loop.soundAlarm = [](Station& s) { return soundAlarm(s, s.runner); };
    loop.drawSatelliteWindow = drawWindow;
    loop.saveWindowState = [](Station& s) {
        orbit::saveWindowState(s.keps, s.window.eventTimes, s.window.firstRow, s.window.sortFlag);
    };
    loop.reloadElementSets = [](Station& s) { orbit::loadKepSets(s.keps, kepSettings(s.config), true); };
    loop.generatePasses = generateAfterChild;
}

void runStation(Station& station, LoopState& loop, ProgramParts& parts)
{
    Config& config = station.config;
    station.refreshStyle();
    setUpChildRuns(station.runner, config);

    Generation generation = generationOf(station);
    ScheduleStartHooks hooks = generationStartHooks(generation);
    ScheduleAtStart schedule;
    std::string fatalMessage;
    if (loadScheduleAtStart(station.host, station.style, config, station.suffix, hooks, schedule, fatalMessage) ==
        kScheduleFatal) {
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
