// The program-wide state of a running Quorvel: the settings, the schedule,
// the element sets and the small values that live for the whole process,
// owned by the program's entry and handed by reference to the loop, the
// commands and the drawing routines. LoopState is the main loop's own part.
#pragma once

#include <cstdint>
#include <string>

#include "console/toolkit.h"
#include "host/hardware_clock.h"
#include "host/host.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "saver/screen_saver.h"
#include "scheduler/child_runner.h"
#include "scheduler/daily_batch.h"
#include "screens/satellite_window.h"
#include "station/config.h"
#include "station/console_state.h"
#include "station/fatal.h"
#include "station/loop_exit.h"
#include "station/pass_list.h"
#include "station/priority_file.h"
#include "swap/swap_execute.h"
#include "tracking/resident_drivers.h"

namespace quorvel::scheduler {

// How the program ends: the exit code, and for a fatal error the message of
// the fatal-error exit.
struct ProgramEnd {
    bool ended = false;
    int exitCode = 0;
    bool fatal = false;
    std::string message;
    bool pauseWritten = false;  // track.bat already holds this end's pause (out of passes)
};

// The tracking drivers found resident by the last detection and their last
// answers; page 3 of the command panel lists the commands of those present.
using ResidentDrivers = tracking::DriverState;

struct Station;
int detectDrivers(Station& station);  // scheduler/driver_side.h

struct Station {
    explicit Station(platform::Host& h) : host(h), runner{h, style, swap, {}, {}, nullptr, &saver}
    {
        runner.afterChild = [this] { detectDrivers(*this); };
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    platform::Host& host;
    Config config;
    char suffix = 0;              // suffix letter from the command line; 0 none
    console::ConsoleStyle style;  // backgroundColor, borderColor and soundMuted for every box
    int commandPage = 0;          // 0-4, shown as 1-5
    PassList list;
    PriorityTable priorities;
    orbit::KepTable keps;
    std::string lastRunText;         // "Last:" line from quorvel.dat
    bool alarmDone = false;          // the AOS alarm has sounded for the current pass
    saver::ScreenSaver saver{host};  // the screen saver, which may have the screen
    int rotorSatelliteIndex = -1;    // element-set index steered by the rotor; -1 none
    orbit::SatelliteWindow window;   // the satellite window's rows, event times and samples
    int satelliteWindowKey = 0;      // Ctrl key waiting for the next satellite-window update; 0 none
    int chosenSatellite = -1;        // priority-table index chosen by command s
    ResidentDrivers drivers;         // set by the driver detection
    struct RotorBoxPlace {
        bool shown = false;  // a box stands there, to be cleared when the drivers go
        int x = 0, y = 0;
    } rotorBox;
    platform::HardwareClock* hardwareClock = nullptr;  // for the clock upkeep; none: no upkeep
    DailyBatchState daily;                             // time of the last daily batch
    swap::SwapState swap;                              // the swap medium of child runs
    ChildRunner runner;                                // the one way to run a child program
    ProgramEnd end;                                    // set when the program must end
    ChildRun childRun = [this](std::string_view command) { return runChild(command); };

    // Runs one child program from the main screen (folder kept, terminal handed over).
    int runChild(std::string_view command) { return runFromMainScreen(runner, command); }
    void endProgram(int exitCode) { end = ProgramEnd{true, exitCode, false, {}}; }
    void fatalExit(std::string message) { end = ProgramEnd{true, 1, true, std::move(message)}; }
    void fatalExit(const Fatal& fatal) { fatalExit(fatal.message); }

    // The style of boxes with the settings in force now.
    void refreshStyle() { style = consoleStyle(config, style.soundMuted); }
    // The saver's settings after every reading of the configuration.
    void configureSaver() { saver.configure(config.screenSaver); }
};

// The main loop's own values (they live for the whole process).
struct LoopState {
    int pendingKey = 0;                        // a key read elsewhere, or the marker 1 from the satellite window
    int lastKey = 0;                           // last key handled, or the key typed at the pass or idle prompt
    bool idleHeldBack = false;                 // the idle prompt was interrupted: no idle task until a track.bat ran
    bool promptShown = false;                  // startOfRun has shown the pass prompt already
    int runCount = 0;                          // run check's answer for the pass being handed over
    std::int32_t now = 0;                      // calendar seconds of the last clock reading
    std::int32_t lastResidentClockAdjust = 0;  // 0 until the first loop turn
};

}  // namespace quorvel::scheduler
