/*
 * Runs the TrakBox dialogues and the serial terminal for the key commands, and the TrakBox steps
 * at start-up, exit and hand-over. Each TrakBox step builds a short-lived TrakBox from the
 * station's host, style and configuration and passes it to the serial function that does the work.
 * The key commands then ask for a redrawn main screen and never for a loop exit, while the other
 * steps return nothing and act only as configuration flags allow. The terminal is given hooks into
 * the station, so that the alarm blink and the rotor steering go on while it holds control.
 */
#include "scheduler/serial_commands.h"

#include "scheduler/driver_side.h"
#include "serial/terminal.h"
#include "serial/trakbox_link.h"
#include "station/pass_timing.h"
#include "station/window_state.h"

namespace quorvel::scheduler {

namespace {

constexpr int kSatelliteNameEntry = 80;

serial::TrakBox trakBox(Station& station) { return serial::TrakBox(station.host, station.style, station.config); }

// The main screen's background back after a TrakBox dialogue.
void restoreScreen(Station& station) { console::closeBox(station.host, station.config.backgroundColor, 7); }

// Shared ending of the TrakBox key commands: the background colour is put back first, then the
// loop is told to redraw over it.
CommandResult afterTrakBox(Station& station)
{
    restoreScreen(station);
    return {LoopExit::none, kRedrawMainScreen, std::nullopt};
}

// The hooks keep a reference to the station, so it must outlive the terminal run that uses them.
serial::TerminalHooks terminalHooks(Station& station)
{
    serial::TerminalHooks hooks;
    // The count is tested first because an empty list has no entry at currentPass to look at.
    hooks.clockBlinks = [&station] {
        const PassList& list = station.list;
        return list.count() > 0 && isInAlarmWindow(station.host.clock.now(), list.at(list.currentPass), station.config);
    };
    // A negative index means that no satellite is being steered for; 0 is a valid one.
    hooks.everySecond = [&station] {
        if (station.rotorSatelliteIndex >= 0) steerRotor(station);
    };
    return hooks;
}

}  // namespace

CommandResult trakBoxTimeCommand(CommandContext& context, int)
{
    serial::TrakBox box = trakBox(context.station);
    serial::setTrakBoxTime(box);
    return afterTrakBox(context.station);
}

CommandResult trakBoxStationCommand(CommandContext& context, int)
{
    serial::TrakBox box = trakBox(context.station);
    serial::uploadStationData(box);
    return afterTrakBox(context.station);
}

CommandResult trakBoxKepsCommand(CommandContext& context, int)
{
    Station& s = context.station;
    serial::TrakBox box = trakBox(s);
    serial::uploadTrakBoxKeps(box, s.keps.currentKepFile, s.config.twoLineKeps != 0);
    return afterTrakBox(s);
}

// The string goes in as the prompt and is read afterwards as the operator's entry. An empty entry
// sends nothing to the TrakBox, but the screen is redrawn all the same because the box has covered
// it.
CommandResult trakBoxTrackCommand(CommandContext& context, int)
{
    Station& s = context.station;
    std::string name = "Enter desired satellite name to track with TrakBox?\r\n? ";
    console::textEntry(s.host, s.style, name, kSatelliteNameEntry, 0);
    console::closeBox(s.host, 0, 7);
    if (!name.empty()) {
        serial::TrakBox box = trakBox(s);
        serial::startTrakBoxTracking(box, name);
    }
    return {LoopExit::none, kRedrawMainScreen, std::nullopt};
}

CommandResult terminalCommand(CommandContext& context, int key)
{
    Station& s = context.station;
    serial::TerminalSettings settings = key == platform::key::ctrl('t') ? serial::trakBoxTerminalSettings(s.config)
                                                                        : serial::terminalSettings(s.config);
    // The break key handler is optional. Where there is one, catching and releasing must stay
    // paired around the terminal, so that the break key is held only while it runs.
    if (s.host.breakKey) s.host.breakKey->catchBreak();
    serial::runTerminal(s.host, s.style, settings, terminalHooks(s));
    if (s.host.breakKey) s.host.breakKey->releaseBreak();
    s.host.screen.setCursorVisible(false);
    return {LoopExit::none, kRedrawMainScreen, std::nullopt};
}

// Does nothing when the option is off, when no element sets are loaded, or when windowStateStale
// gives 0 for the loaded sets.
void trakBoxKepsAtStart(Station& station)
{
    if (!station.config.tbAutoKepUpdate || station.keps.count == 0 || orbit::windowStateStale(station.keps) == 0)
        return;
    serial::TrakBox box = trakBox(station);
    serial::uploadTrakBoxKeps(box, station.keps.currentKepFile, station.config.twoLineKeps != 0);
    restoreScreen(station);
}

void trakBoxClockOnExit(Station& station)
{
    if (!station.config.tbupdateClockOnExit) return;
    serial::TrakBox box = trakBox(station);
    serial::setTrakBoxTime(box);
    restoreScreen(station);
}

void trakBoxTrackOnExit(Station& station, std::string_view satellite)
{
    if (!station.config.tbTrackOnExit) return;
    serial::TrakBox box = trakBox(station);
    serial::startTrakBoxTracking(box, satellite);
    restoreScreen(station);
}

// The two flags are independent, and with both set the stop is sent before the park. Unlike the
// other steps, this one leaves the screen background as the dialogues left it.
void trakBoxAtStart(Station& station)
{
    const Config& c = station.config;
    serial::TrakBox box = trakBox(station);
    if (c.stopTBAtStart) serial::stopTrakBoxTracking(box);
    if (c.parkTBAtStart) serial::parkTrakBox(box, c.parkAzimuth, c.parkElevation, c.tbParkSeconds);
}

}  // namespace quorvel::scheduler
