// The main loop and the hand-over; see main_loop.h.
#include "scheduler/main_loop.h"

#include <cctype>

#include "console/clock_upkeep.h"
#include "console/notices.h"
#include "console/time_text.h"
#include "scheduler/border_notices.h"
#include "scheduler/command_page.h"
#include "scheduler/driver_side.h"
#include "scheduler/element_age_notice.h"
#include "scheduler/serial_commands.h"
#include "scheduler/track_batch.h"
#include "screens/pass_window.h"
#include "station/console_state.h"
#include "station/pass_file.h"
#include "station/pass_log.h"
#include "station/pass_timing.h"
#include "station/run_record.h"

namespace quorvel::scheduler {

using platform::Host;

namespace {

constexpr int kSatelliteWindowKeyMarker = 1;  // pending key no command uses
constexpr int kPromptColor = 14;

// The main screen as the loop draws it: its parts, the rotor box, and the
// satellite window when it is shown (and not left to the caller).
class LoopScreen final : public MainScreenParts {
public:
    LoopScreen(Station& station, LoopParts& parts, bool withSatelliteWindow)
        : station_(station), parts_(parts), withSatelliteWindow_(withSatelliteWindow)
    {
    }
    void drawCommandPage() override { parts_.drawCommandPage(station_, 0); }
    void drawRotorBox() override { scheduler::drawRotorBox(station_); }
    void drawSatelliteWindow() override
    {
        if (withSatelliteWindow_ && satelliteWindowShown(station_.config)) parts_.drawSatelliteWindow(station_, false);
    }
    void drawStatusLines(const std::string& countdown) override { parts_.drawStatusLines(station_, countdown); }

private:
    Station& station_;
    LoopParts& parts_;
    bool withSatelliteWindow_;
};

PassRecord& currentPass(Station& station) { return station.list.at(station.list.currentPass); }

// The run check; a fatal answer ends the program and counts as a refusal.
int runCheck(Station& station, bool record, std::int32_t now)
{
    RunCheckContext context{station.host, station.style, station.list, station.priorities};
    RunCheck check{station.list.currentPass, now, station.config.abortWhenIdle, station.config.beforeAOS, record};
    OrFatal<int> result = checkPassRun(context, check);
    if (result.isFatal()) {
        station.fatalExit(result.fatal());
        return 0;
    }
    return result.value();
}

void blinkCurrentPass(Station& station, bool on)
{
    if (station.list.currentBlinks == on) return;
    station.list.currentBlinks = on;
    if (!station.saver.showing()) drawPassWindow(station.host, station.config, station.list);
}

// Writes track.bat for the request; false when a fatal error ends the program.
bool writeHandOverBatch(Station& station, const TrackBatchRequest& request)
{
    HandOverContext context{station.host,   station.style, station.config,
                            station.suffix, station.daily, station.childRun};
    OrFatal<TrackBatchResult> written = writeTrackBatch(context, station.list, station.priorities, request);
    if (written.isFatal()) {
        station.fatalExit(written.fatal());
        return false;
    }
    return true;
}

void runOutOfPasses(Station& station)
{
    bool written = writeOutOfPassesBatch();
    showError(station.host, station.style, "Quorvel Ran Out Of Passes!!!", console::kMessageStays);
    station.fatalExit("\nQuorvel Ran Out Of Passes\n");
    station.end.pauseWritten = written;
}

void passBy(Station& station)
{
    bool wasLast = station.list.currentPass >= station.list.count() - 1;
    currentPass(station).priority = 0;
    movePassCursor(station.host, station.config, station.list, +1, station.alarmDone, station.saver.showing());
    station.list.skipOnSave = -1;
    blinkCurrentPass(station, false);
    station.list.listChanged = true;
    if (wasLast) runOutOfPasses(station);
}

// A due pass whose satellite the priority file does not name cannot be
// handed over (the hand-over needs its program kind): it is passed by. The
// box clears the screen, so the whole main screen is drawn again.
bool refuseUnknownSatellite(Station& station, LoopParts& parts)
{
    const PassRecord& pass = currentPass(station);
    if (findPrioritySatellite(station.priorities, pass.name) >= 0) return false;
    showError(station.host, station.style,
              console::formatLine("%s is not in the priority file,\r\nthe pass is passed by.", pass.name.c_str()),
              console::kMessageTimed);
    passBy(station);
    if (!station.end.ended && !station.saver.showing()) redrawMain(station, parts, true);
    return true;
}

void residentClockUpkeep(Station& station, LoopState& loop, LoopParts& parts)
{
    int minutes = station.config.residentClockMinutes;
    if (minutes <= 0 || !station.hardwareClock) return;
    if (static_cast<std::int64_t>(loop.lastResidentClockAdjust) + static_cast<std::int64_t>(minutes) * 60 >= loop.now)
        return;
    console::clockAdjust(station.host, station.style, *station.hardwareClock, station.config.clockAdjustSeconds,
                         station.config.debug != 0);
    loop.now = station.host.clock.now();
    loop.lastResidentClockAdjust = loop.now;
    redrawMain(station, parts, true);
}

// The alarm window: the alarm once per pass when the run check would allow
// the pass, and the blink. True when a key stopped the alarm.
bool alarmStep(Station& station, LoopState& loop, LoopParts& parts)
{
    if (!isInAlarmWindow(loop.now, currentPass(station), station.config) || station.alarmDone) return false;
    bool stopped = false;
    if (runCheck(station, false, loop.now) == 1) {
        stopped = parts.soundAlarm(station);
        station.alarmDone = true;
    }
    if (!stopped) blinkCurrentPass(station, true);
    return stopped;
}

// The start point: the run check with recording; a positive run count when
// the pass may start, else the pass is passed by once its start point has
// gone (or, with holdToLOS, once it is down).
int startStep(Station& station, LoopState& loop, LoopParts& parts)
{
    const Config& config = station.config;
    int result = 0;
    const PassRecord& pass = currentPass(station);
    if (isPassDue(loop.now, pass, config.beforeAOS, dueSettings(config)) && pass.priority > 0) {
        if (refuseUnknownSatellite(station, parts)) return 0;
        result = runCheck(station, true, loop.now);
        if (station.end.ended) return 0;
        if (result != 0) {
            station.alarmDone = false;
            blinkCurrentPass(station, false);
        }
    }
    const PassRecord& now = currentPass(station);
    if (result == 0 && static_cast<std::int64_t>(now.aos) - config.beforeAOS < loop.now) {
        if (!(config.holdToLOS == 1 && loop.now < now.los)) passBy(station);
    }
    return result;
}

// The daily batch when it is due; the panel is redrawn after it ran.
void dailyBatchStep(Station& station, const LoopState& loop, LoopParts& parts, const PassRecord& nextPass)
{
    const Config& config = station.config;
    DailyBatchSettings daily = dailyBatchSettings(config, config.beforeAOS, station.suffix);
    if (checkDailyBatch(daily, nextPass, loop.now, station.daily, station.childRun) != kDailyBatchRan) return;
    parts.drawCommandPage(station, 0);
    drawPassWindow(station.host, station.config, station.list);
    drawRotorBox(station);
}

// The idle task may run when the next runnable pass starts more than
// idleTaskRunSeconds from now, unless its prompt was interrupted.
bool idleTaskDue(const Config& config, const LoopState& loop, const PassRecord& nextPass)
{
    return config.idleTaskRunSeconds > 0 && !loop.idleHeldBack &&
           static_cast<std::int64_t>(nextPass.aos) - loop.now - config.beforeAOS > config.idleTaskRunSeconds;
}

// What the saver draws with and how it gives the main screen back.
class LoopSaverScene final : public saver::SaverScene {
public:
    LoopSaverScene(Station& station, LoopParts& parts) : station_(station), parts_(parts) {}
    void drawLogo(int column, int row) override
    {
        scheduler::drawLogo(station_.host, station_.config, column, row, true, station_.config.mycall);
    }
    void restoreMainScreen() override { redrawMain(station_, parts_, false); }

private:
    Station& station_;
    LoopParts& parts_;
};

// The saver's second. A key it leaves waiting (the saver did not show) ends
// the wait once the rest of the second's work is done (watchPasses).
void saverTick(Station& station, LoopParts& parts, const std::string& countdown)
{
    const Config& config = station.config;
    const PassRecord* pass = station.list.current();
    saver::SaverPicture picture{pass ? pass->name : std::string(), countdown,
                                shownCurrentPassColor(config, station.list), config.logoColor, config.backgroundColor};
    LoopSaverScene scene(station, parts);
    bool keyWaits = false;
    station.saver.tick(station.style, scene, picture, keyWaits);
}

// The work of one new second: none to go on waiting (keyTaken set when a
// part took a key), else the idle task or the pass that may start.
Watched secondStep(Station& station, LoopState& loop, LoopParts& parts, bool& keyTaken)
{
    const Config& config = station.config;
    if (station.rotorSatelliteIndex >= 0) steerRotor(station);
    if (!station.saver.showing()) {
        bool typed = satelliteWindowShown(config) && parts.drawSatelliteWindow(station, false);
        drawRotorBox(station);
        if (typed) {
            keyTaken = true;
            return {};
        }
    }
    int next = nextRunnablePass(station.list, station.priorities, station.list.currentPass, config.startElevationMin);
    const PassRecord& nextPass = station.list.at(next);
    dailyBatchStep(station, loop, parts, nextPass);
    if (idleTaskDue(config, loop, nextPass)) return {LoopExit::idleTask, 0};
    std::string countdown = currentPassCountdown(station.list, loop.now);
    saverTick(station, parts, countdown);
    if (!station.saver.showing())
        parts.drawStatusLines(station, countdown);
    else if (station.saver.backgroundWork())
        parts.updateNextEvent(station);
    if (alarmStep(station, loop, parts)) {
        keyTaken = true;
        return {};
    }
    if (station.end.ended) return {};
    int runCount = startStep(station, loop, parts);
    if (runCount > 0) return {LoopExit::passStart, runCount};
    return {};
}

int msToNextSecond(Host& host)
{
    std::int64_t ms = host.clock.milliseconds();
    return static_cast<int>(1000 - ((ms % 1000) + 1000) % 1000);
}

// Sleeps until the next whole second of the clock or a key.
void waitForSecondOrKey(Host& host) { host.keyboard.waitForKeyOrTimeout(msToNextSecond(host)); }

int lowerKey(int key) { return key < 256 ? std::tolower(key) : key; }

void saveExitState(Station& station, LoopParts& parts)
{
    parts.saveWindowState(station);
    saveConsoleState(ConsoleState{static_cast<std::int16_t>(station.commandPage),
                                  static_cast<std::int16_t>(station.style.soundMuted ? 1 : 0)});
}

bool savePasses(Station& station)
{
    MaybeFatal fatal =
        savePassFile(station.host, station.style, station.list, station.host.clock.now(), station.suffix);
    if (fatal) station.fatalExit(*fatal);
    return !fatal;
}

void clearToPlainScreen(Host& host)
{
    host.screen.setTextColor(7);
    host.screen.setTextBackground(0);
    host.screen.wholeScreenWindow();
    host.screen.clearWindow();
    host.screen.setCursorVisible(true);
}

// Command x: the pause track.bat, the list saved when it changed, exit code 1.
// x typed at a prompt leaves the same way but keeps the previous track.bat.
void leaveByExit(Station& station, bool writeBatch)
{
    if (writeBatch && !writeHandOverBatch(station, TrackBatchRequest{LoopExit::exitProgram, -1, -1, 0})) return;
    if (station.list.listChanged && !savePasses(station)) return;
    clearToPlainScreen(station.host);
    switchRotorDisplay(station, 1);
    station.endProgram(1);
}

void exitClockUpkeep(Station& station, LoopExit exit)
{
    const Config& config = station.config;
    if (!config.updateClockOnExit && !config.tbupdateClockOnExit) return;
    if (exit != LoopExit::idleTask && runCheck(station, false, station.host.clock.now()) != 1) return;
    if (config.updateClockOnExit && station.hardwareClock)
        console::clockAdjust(station.host, station.style, *station.hardwareClock, config.clockAdjustSeconds,
                             config.debug != 0);
    if (exit != LoopExit::idleTask) trakBoxClockOnExit(station);
}

TrackBatchRequest handOverRequest(Station& station, LoopExit exit)
{
    const Config& config = station.config;
    switch (exit) {
    case LoopExit::passStart:
        return {LoopExit::passStart, findPrioritySatellite(station.priorities, currentPass(station).name), -1,
                config.beforeAOS};
    case LoopExit::trackNow: return {LoopExit::trackNow, station.chosenSatellite, -1, config.beforeAOS};
    default: {
        int lead = (!station.style.soundMuted && config.beepBefore > 0) ? config.beepBefore : config.beforeAOS;
        int idlePass =
            nextRunnablePass(station.list, station.priorities, station.list.currentPass, config.startElevationMin);
        return {LoopExit::idleTask, -1, idlePass, lead};
    }
    }
}

// OrbitDRV takes over the pass (with the flip decision first) when
// orbitdrvTrackOnExit is set: a scheduled pass decides the flip by its path,
// a pass the operator started asks. The screen is restored afterwards.
// False when a load was sent and did not complete.
bool handOverToDrivers(Station& station, const TrackBatchRequest& request)
{
    bool scheduled = request.kind == LoopExit::passStart;
    if (station.config.orbitdrvTrackOnExit == 0 || (!scheduled && request.kind != LoopExit::trackNow)) return true;
    chooseFlip(station, station.list.currentPass, !scheduled);
    std::string name =
        request.priorityIndex >= 0 ? station.priorities.at(request.priorityIndex).satName : currentPass(station).name;
    int loaded = loadOrbitDriver(station, name, station.config.KCTdisableDelay);
    clearToPlainScreen(station.host);
    return loaded != kOrbitLoadFailed;
}

// After track.bat has run as a child: everything reloaded, the first pass current.
void reloadAfterChild(Station& station, LoopState& loop, LoopParts& parts)
{
    loop.idleHeldBack = false;
    parts.reloadElementSets(station);
    loadPassFile(station.host, station.style, station.list, station.host.clock.now(), kMaxPasses, station.suffix);
    if (station.list.count() < station.config.sortGenThreshold) parts.generateAfterChild(station);
    station.list.currentPass = 0;
    station.list.windowTop = 0;
    station.host.screen.setTextBackground(station.config.backgroundColor);
    station.lastRunText = buildLastRunText();
    // The satellite window is drawn once, with its saved state read again:
    // a drawing before that would search event times only to discard them.
    LoopScreen screen(station, parts, false);
    redrawMainScreen(station.host, station.config, station.list, station.host.clock.now(), screen, true);
    if (satelliteWindowShown(station.config)) parts.drawSatelliteWindow(station, true);
    if (station.list.count() > 0) startOfRun(station, loop, parts);
}

// Leaving the loop for a hand-over (or command x); xAtPrompt leaves without one.
void leaveLoop(Station& station, LoopState& loop, LoopParts& parts, LoopExit exit, bool xAtPrompt)
{
    saveExitState(station, parts);
    if (exit == LoopExit::exitProgram || xAtPrompt) {
        leaveByExit(station, !xAtPrompt);
        return;
    }
    exitClockUpkeep(station, exit);
    clearToPlainScreen(station.host);
    TrackBatchRequest request = handOverRequest(station, exit);
    if (!writeHandOverBatch(station, request)) return;
    bool orbitLoaded = handOverToDrivers(station, request);
    if (request.priorityIndex >= 0) trakBoxTrackOnExit(station, station.priorities.at(request.priorityIndex).satName);
    if (!savePasses(station)) return;
    clearToPlainScreen(station.host);
    switchRotorDisplay(station, 1);
    prepareForChild(station.runner);
    if (station.config.keepPassLog && exit == LoopExit::passStart)
        appendPassLog(station.host, station.style, loop.runCount, currentPass(station), station.host.clock.now(),
                      station.suffix, orbitLoaded ? "" : kOrbitNotLoadedNote);
    if (station.config.exitToTrack) {
        station.endProgram(0);
        return;
    }
    runCommand(station.runner, kTrackBatchFileName);
    loop.now = station.host.clock.now();
    returnFromChild(station.runner);
    reloadAfterChild(station, loop, parts);
}

// The key waiting (pendingKey first) handed to the commands; their LoopExit.
LoopExit handleWaitingKey(Station& station, LoopState& loop, LoopParts& parts)
{
    int key = loop.pendingKey != 0 ? loop.pendingKey : station.host.keyboard.readKey();
    loop.pendingKey = 0;
    key = lowerKey(key);
    loop.lastKey = key;
    return parts.handleKey(station, loop, key);
}

// The screen brought up to date before a hand-over; a key typed during the
// satellite window's search is kept for the next turn.
void redrawBeforeHandOver(Station& station, LoopState& loop, LoopParts& parts, LoopExit exit)
{
    station.saver.stop();
    drawPassWindow(station.host, station.config, station.list);
    if (exit != LoopExit::trackNow && satelliteWindowShown(station.config) && parts.drawSatelliteWindow(station, false))
        loop.pendingKey = kSatelliteWindowKeyMarker;
    parts.drawCommandPage(station, 0);
    drawBorderNotices(station, station.host.clock.now());  // the border was drawn anew
}

// The pass prompt (unless startOfRun has shown it already) or the idle
// prompt before their hand-over: the key typed at it, or 0. A key moves the
// current pass on, or holds the idle task back.
int promptBeforeHandOver(Station& station, LoopState& loop, LoopExit exit)
{
    if (exit != LoopExit::passStart && exit != LoopExit::idleTask) return 0;
    if (exit == LoopExit::passStart && loop.promptShown) {
        loop.promptShown = false;
        return 0;
    }
    int key = offerInterrupt(station.host, exit, station.config.passMessageStartDelay);
    if (key == 0) return 0;
    loop.lastKey = key;
    if (exit == LoopExit::passStart)
        movePassCursor(station.host, station.config, station.list, +1, station.alarmDone, station.saver.showing());
    else
        loop.idleHeldBack = true;
    return key;
}

// One turn of the main loop: a wait for a pass or a key, the key's command,
// and the hand-over when either leaves the loop. station.end is set when the
// program must end.
void loopTurn(Station& station, LoopState& loop, LoopParts& parts)
{
    if (station.list.count() == 0) {
        // A command left no pass at all (generation found none): nothing can be waited for.
        runOutOfPasses(station);
        return;
    }
    loop.now = station.host.clock.now();
    if (loop.lastResidentClockAdjust == 0) loop.lastResidentClockAdjust = loop.now;
    LoopExit exit = LoopExit::none;
    if (loop.pendingKey == 0) {
        Watched watched = watchPasses(station, loop, parts);
        if (station.end.ended) return;
        if (watched.exit == LoopExit::passStart) loop.runCount = watched.runCount;
        exit = watched.exit;
    }
    // A key typed while the pass or the idle task came due is handled first.
    if (exit == LoopExit::none || station.host.keyboard.keyAvailable()) {
        exit = handleWaitingKey(station, loop, parts);
        if (station.end.ended) return;
    }
    if (exit == LoopExit::none) return;
    redrawBeforeHandOver(station, loop, parts, exit);
    int key = promptBeforeHandOver(station, loop, exit);
    // Any key but x at the prompt stays in the loop; x leaves without a hand-over.
    if (key != 0 && lowerKey(key) != 'x') return;
    leaveLoop(station, loop, parts, exit, key != 0);
}

}  // namespace

void redrawMain(Station& station, LoopParts& parts, bool clearFirst)
{
    LoopScreen screen(station, parts, true);
    redrawMainScreen(station.host, station.config, station.list, station.host.clock.now(), screen, clearFirst);
}

int offerInterrupt(Host& host, LoopExit kind, int timeoutMs)
{
    platform::Screen& screen = host.screen;
    screen.wholeScreenWindow();
    screen.setTextColor(kPromptColor);
    screen.gotoXY(1, 1);
    screen.write(kind == LoopExit::passStart ? "Press Cmd Key (+) Now to  \n\rinterrupt pass execution!"
                                             : "Press Any Key Now to      \n\rinterrupt idle task!     ");
    int key = console::waitForKey(host, timeoutMs);
    screen.gotoXY(1, 1);
    screen.write("                          \n\r                         ");
    return key;
}

Watched watchPasses(Station& station, LoopState& loop, LoopParts& parts)
{
    Host& host = station.host;
    std::int32_t lastSecond = host.clock.now() - 2;
    for (;;) {
        loop.now = host.clock.now();
        residentClockUpkeep(station, loop, parts);
        bool keyTaken = false;
        if (loop.now > lastSecond) {
            lastSecond = loop.now;
            Watched result = secondStep(station, loop, parts, keyTaken);
            if (station.end.ended) return {};
            if (result.exit != LoopExit::none) return result;
            if (keyTaken) return {};
        }
        if (host.keyboard.keyAvailable()) {
            if (!station.saver.showing()) {
                station.saver.restartIdle();
                return {};
            }
            // While the saver shows only its tick reads keys, at the next second.
            host.clock.sleepMs(msToNextSecond(host));
            continue;
        }
        waitForSecondOrKey(host);
    }
}

void startOfRun(Station& station, LoopState& loop, LoopParts& parts)
{
    const Config& config = station.config;
    loop.now = station.host.clock.now();
    const PassRecord& pass = currentPass(station);
    if (isPassDue(loop.now, pass, config.beepBefore, dueSettings(config)) && pass.priority > 0 &&
        runCheck(station, false, loop.now) != 0) {
        loop.pendingKey = offerInterrupt(station.host, LoopExit::passStart, config.passMessageStartDelay);
        loop.promptShown = true;
        switchRotorDisplay(station, 0);
        return;
    }
    if (station.end.ended) return;
    int next = nextRunnablePass(station.list, station.priorities, station.list.currentPass, config.startElevationMin);
    if (!isPassDue(loop.now, station.list.at(next), config.beepBefore, dueSettings(config))) {
        parkAtStart(station);
        redrawMain(station, parts, true);
    }
    switchRotorDisplay(station, 0);
}

void runMainLoop(Station& station, LoopState& loop, LoopParts& parts)
{
    while (!station.end.ended) loopTurn(station, loop, parts);
}

}  // namespace quorvel::scheduler
