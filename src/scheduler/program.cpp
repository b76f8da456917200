// Wiring and the start-up order; see program.h.
#include "scheduler/program.h"

#include "platform/printer.h"
#include "scheduler/alarm.h"
#include "scheduler/command_page.h"
#include "scheduler/driver_side.h"
#include "scheduler/pass_generation.h"
#include "scheduler/satellite_window_link.h"
#include "scheduler/schedule_startup.h"
#include "scheduler/serial_commands.h"
#include "screens/pass_path.h"
#include "screens/pass_window.h"
#include "station/kep_loader.h"
#include "station/window_state.h"

namespace quorvel::scheduler {

namespace {

// The result refers to the station's host, style and element sets, so it must not outlive the
// station. The settings are read at this moment, so callers build a new one for each use to pick
// up changed configuration.
Generation generationOf(Station& station)
{
    return Generation{station.host, station.style, station.keps,
                      generationSettings(station.config, station.suffix, station.style.soundMuted)};
}

// One drawing of the satellite window; true when a search in it was
// interrupted by a key.
bool drawWindow(Station& station, bool reloadState)
{
    orbit::SatelliteWindowSettings settings = satelliteWindowSettings(station.config, station.style.soundMuted);
    settings.currentPassColor = shownCurrentPassColor(station.config, station.list);
    // A waiting key is handed to the window once; clearing it keeps the next drawing from acting
    // on it again.
    if (station.satelliteWindowKey != 0) {
        station.window.key = station.satelliteWindowKey;
        station.satelliteWindowKey = 0;
    }
    SatelliteWindowLink link(station.host, station.keps, settings.search, station.priorities, station.list);
    return orbit::drawSatelliteWindow(station.host, station.style, station.keps, settings, station.window, link,
                                      reloadState) == orbit::WindowResult::SearchStopped;
}

}  // namespace

LoopExit ProgramParts::handleKey(Station& station, LoopState&, int key)
{
    // Passing this object lets a command call back into the parts, for example to generate passes
    // or redraw the satellite window.
    CommandContext context{station, station.runner, *this};
    OrFatal<LoopExit> result = scheduler::handleKey(context, key);
    // LoopExit has no room for a Fatal, so it goes to the station and the loop gets none, which
    // starts no child run.
    if (result.isFatal()) {
        station.fatalExit(result.fatal());
        return LoopExit::none;
    }
    return result.value();
}

// Without the qualifier the call would find this member again and recurse without end.
void ProgramParts::drawCommandPage(Station& station, int step) { scheduler::drawCommandPage(station, step); }

void ProgramParts::drawStatusLines(Station& station, const std::string& countdown)
{
    scheduler::drawStatusLines(station, countdown, station.host.clock.now());
}

// Just a result of 1 means that a key stopped the alarm; other results count as not stopped.
bool ProgramParts::soundAlarm(Station& station) { return scheduler::soundAlarm(station, station.runner) == 1; }

bool ProgramParts::drawSatelliteWindow(Station& station, bool reloadState) { return drawWindow(station, reloadState); }

void ProgramParts::updateNextEvent(Station& station)
{
    orbit::SatelliteWindowSettings settings = satelliteWindowSettings(station.config, station.style.soundMuted);
    // Built as for a full drawing, so that the event time comes from the same search settings,
    // priorities and list.
    SatelliteWindowLink link(station.host, station.keps, settings.search, station.priorities, station.list);
    orbit::updateNextEvent(station.host, station.style, station.keps, settings, station.window, link,
                           station.host.clock.now(), station.window.shownCount());
}

void ProgramParts::saveWindowState(Station& station)
{
    orbit::saveWindowState(station.keps, station.window.eventTimes, station.window.firstRow, station.window.sortFlag);
}

void ProgramParts::reloadElementSets(Station& station)
{
    // The last argument forces the load even when sets are already in memory; runStation passes
    // false for the opposite effect.
    orbit::loadKepSets(station.keps, generationSettings(station.config, station.suffix, station.style.soundMuted).kep,
                       true);
}

// After a child run left too few passes: the priority file again, then new passes.
void ProgramParts::generateAfterChild(Station& station)
{
    // Must come before the generation, which takes its satellites and their priorities from this
    // table.
    loadPriorityFile(station.host, station.style, station.priorities, station.list, station.config.displaySatelliteCaps,
                     station.config.maximumRuns, station.suffix);
    Generation generation = generationOf(station);
    OrFatal<GenerationResult> generated = generatePassData(generation, station.priorities, station.list);
    // NoRoom is let pass: the list is then unchanged and the program goes on.
    if (generated.isFatal()) station.fatalExit(generated.fatal());
}

MaybeFatal ProgramParts::generatePasses(Station& station, int choice)
{
    Generation generation = generationOf(station);
    // As at start-up, NoRoom and Done look alike to the caller; a Fatal is returned for the
    // command to deal with.
    return runGenerationChoice(generation, station.priorities, station.list, choice).fatalError();
}

void ProgramParts::listPassPath(Station& station, int passIndex, int stepSeconds, bool toPrinter)
{
    orbit::SatelliteWindowSettings settings = satelliteWindowSettings(station.config, station.style.soundMuted);
    platform::PrinterStream printer(platform::configuredPrinter());
    listScheduledPassPath(station.host, station.style, station.keps, settings.search.site, station.priorities,
                          station.list, passIndex, stepSeconds, toPrinter, orbit::kNoRotorStop, printer);
}

int ProgramParts::assignAbortTimes(PassList& list, const PriorityTable& table, int first, int end, int lookahead,
                                   int abortMin, int abortElevationMin, bool reset)
{
    // Qualified for the same reason as drawCommandPage: the parameters match this member's, so a
    // plain call would recurse.
    return scheduler::assignAbortTimes(list, table, first, end, lookahead, abortMin, abortElevationMin, reset);
}

void ProgramParts::refreshSatelliteWindow(Station& station)
{
    // Nothing is searched or drawn while the window is hidden. Whether a key stopped the search is
    // not reported here.
    if (satelliteWindowShown(station.config)) drawWindow(station, false);
}

void runStation(Station& station, LoopState& loop)
{
    ProgramParts parts;
    Config& config = station.config;
    // Comes before generationOf, which copies the mute setting out of the style.
    station.refreshStyle();
    setUpChildRuns(station.runner, config);

    Generation generation = generationOf(station);
    GenerationAtStart atStart(generation);
    ScheduleAtStart schedule;
    // Generation works on the list and table handed to it, not on the station's, because those are
    // filled just below. On a Fatal they stay as they were and the main loop is not entered.
    if (MaybeFatal fatal =
            loadScheduleAtStart(station.host, station.style, config, station.suffix, atStart, schedule)) {
        station.fatalExit(*fatal);
        return;
    }
    station.list = std::move(schedule.list);
    station.priorities = std::move(schedule.priorities);
    station.commandPage = schedule.consoleState.commandPage;
    station.lastRunText = schedule.lastRunText;

    detectDrivers(station);
    station.host.screen.setCursorVisible(false);
    // The first load when the start-up generated nothing; otherwise the sets are already loaded.
    orbit::loadKepSets(station.keps, generation.settings.kep, false);
    // Placed after the load so that the element sets are in memory by then.
    trakBoxKepsAtStart(station);
    redrawMain(station, parts, false);
    startOfRun(station, loop, parts);
    // startOfRun can already end the program, for instance at the prompt for a pass that is due,
    // so the loop is entered only if it did not.
    if (!station.end.ended) runMainLoop(station, loop, parts);
}

}  // namespace quorvel::scheduler
