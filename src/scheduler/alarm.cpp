// The AOS alarm; see alarm.h.
#include "scheduler/alarm.h"

#include "effects/morse.h"
#include "scheduler/command_page.h"
#include "screens/pass_window.h"

namespace quorvel::scheduler {

namespace {

// Sounds the alarm for the current pass by Morse, a child program or a siren, once it is known
// that sound is not muted. The siren is built from pairs of sweeps that share one running
// frequency, so the second sweep of a pair takes back the steps of the first. The program route
// gives the screen to a child and puts it back afterwards.
void sweep(platform::Host& host, const console::ConsoleStyle& style, int& frequency, int stepHz, int stepMs)
{
    for (int step = 0; step < kSirenStepsEachWay; ++step) {
        console::speakerOn(host, style, frequency);
        host.clock.sleepMs(stepMs);
        frequency += stepHz;
    }
    host.speaker.toneOff();
}

// The station's alarm program gets the pass name with "_" and the suffix letter.
void runAlarmProgram(Station& station, ChildRunner& runner, const std::string& name)
{
    platform::Screen& screen = station.host.screen;
    station.saver.stop();
    console::clearScreen(station.host, station.config.backgroundColor);
    screen.setCursorVisible(true);
    std::string command = station.config.externalBeepPath + " " + name + "_";
    if (station.suffix) command += station.suffix;
    runFromMainScreen(runner, command);
    screen.setCursorVisible(false);
    if (station.saver.showing()) return;
    drawPassWindow(station.host, station.config, station.list);
    drawCommandPage(station, 0);
}

}  // namespace

void soundSiren(platform::Host& host, const console::ConsoleStyle& style, int numberBeepCycles, int beepSpeed)
{
    // A beepSpeed of 4 gives 25 ms a step; the division is whole-numbered, so values above 100
    // give no pause.
    int stepMs = kSirenStepBaseMs / (beepSpeed < 1 ? 1 : beepSpeed);
    int frequency = kSirenStartHz;
    for (int cycle = 0; cycle < numberBeepCycles; ++cycle) {
        // The upward sweep sounds 100 to 1225 Hz and leaves frequency at 1350; the downward one
        // sounds 1350 to 225 and leaves it at 100, where the next cycle begins.
        sweep(host, style, frequency, kSirenStepHz, stepMs);
        sweep(host, style, frequency, -kSirenStepHz, stepMs);
    }
}

int soundAlarm(Station& station, ChildRunner& runner)
{
    if (station.style.soundMuted) return 0;
    const Config& c = station.config;
    const PassRecord* pass = station.list.current();
    std::string name = pass ? pass->name : std::string();
    if (c.beepMode == 1) {
        if (c.cwFreq == 0) return 0;
        return effects::sendMorse(station.host, station.style, name, c.cwFreq, c.marktime, c.spaceMarkTime);
    }
    if (c.beepMode == 2) {
        if (!c.externalBeepPath.empty()) runAlarmProgram(station, runner, name);
        return 0;
    }
    soundSiren(station.host, station.style, c.numberBeepCycles, c.beepSpeed);
    return 0;
}

}  // namespace quorvel::scheduler
