// Start-up and the fatal-error exit; see startup.h.
#include "scheduler/startup.h"

#include "console/clock_upkeep.h"
#include "console/notices.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "scheduler/daily_batch.h"
#include "scheduler/program.h"
#include "scheduler/startup_config.h"
#include "scheduler/track_batch.h"
#include "station/config.h"
#include "station/console_state.h"
#include "station/exit_info.h"
#include "station/kep_order.h"
#include "station/pass_file.h"
#include "station/run_record.h"
#include "station/window_state.h"

namespace quorvel::scheduler {

// With both notices, the line break after the first puts the letter's line below it. With neither,
// the text is empty and beginStartup shows no box.
std::string startupNotices(int desqviewVersion, char suffixLetter)
{
    std::string text;
    if (desqviewVersion != 0) text += "Deskview Detected\r\n";
    if (suffixLetter != 0)
        text += console::formatLine("Adding '%c' to the root file name for all batch and .cfg files", suffixLetter);
    return text;
}

// An empty first argument yields its terminating zero, which is the same as giving no suffix;
// "abc" yields 'a'. The checks on argc and the pointers cover a program started without even its
// own name.
CommandLine readCommandLine(int argc, const char* const* argv)
{
    CommandLine commandLine;
    if (argc > 0 && argv[0]) commandLine.programPath = argv[0];
    if (argc > 1 && argv[1]) commandLine.suffixLetter = argv[1][0];
    return commandLine;
}

// A drive without a backslash, as in "C:QUORVEL.EXE", gives just "C:".
std::string programDirectory(std::string_view programPath)
{
    if (programPath.size() < 2 || programPath[1] != ':') return {};
    std::size_t lastSlash = programPath.rfind('\\');
    if (lastSlash == std::string_view::npos) return std::string(programPath.substr(0, 2));
    // Here the backslash is kept, since "C:" alone names the drive's current folder and not its
    // root.
    if (lastSlash == 2) return std::string(programPath.substr(0, 3));  // the drive's root
    return std::string(programPath.substr(0, lastSlash));
}

int detectDesqview() { return 0; }

// The folder is changed before runQuorvel removes leftovers and reads the configuration, so
// relative file names used there are looked up in the program's folder.
int beginStartup(platform::Host& host, const console::ConsoleStyle& style, const CommandLine& commandLine)
{
    host.screen.textMode();
    std::string folder = programDirectory(commandLine.programPath);
    if (!folder.empty()) platform::changeDirectory(platform::hostPath(folder));
    int desqviewVersion = detectDesqview();
    std::string notices = startupNotices(desqviewVersion, commandLine.suffixLetter);
    if (!notices.empty()) showNotice(host, style, notices, console::kMessageTimed);
    return desqviewVersion;
}

// The pass file's name depends on the suffix letter, and its temporary file is named outright; the
// others go by the default temporary name. It runs before the station is set up, so that what it
// finds was left by an earlier run and is not a save in progress.
void removeInterruptedSaves(char suffixLetter)
{
    std::string passRoot = passFileRoot(suffixLetter);
    platform::removeReplacementLeftover(passRoot + ".txt", platform::ReplaceNames{passRoot + ".tmp", {}});
    for (std::string_view name : {std::string_view(kTrackBatchFileName), std::string_view(kExitInfoFileName),
                                  std::string_view(kRunRecordFileName), std::string_view(kDailyBatchFileName),
                                  orbit::kWindowStateFile, std::string_view(kConsoleStateFileName),
                                  std::string_view(console::kClockAdjustFileName), orbit::kKepOrderFile})
        platform::removeReplacementLeftover(name);
}

void showFatalMessage(platform::Host& host, std::string_view message)
{
    host.screen.textMode();
    host.screen.gotoXY(1, 1);
    host.screen.write(message);
}

// endProgram does not return, so the pause, the log report and the screen all have to come before
// it. Messages can span several lines, and oneLine folds them into one for the log.
void fatalExit(platform::Host& host, std::string_view message, bool pauseWritten)
{
    if (!pauseWritten) leaveFatalPause();
    // The station loop logs the last line a run left on standard error.
    if (host.unattended) host.unattended->report("fatal end: " + console::oneLine(message));
    showFatalMessage(host, message);
    platform::endProgram(host.screen, platform::kFatalExitCode, message);
}

// The order matters: the configuration is copied into the station before configureSaver, which
// takes no arguments and has only the station to go by. Without graphics the saver is simply not
// given any.
int runQuorvel(platform::Host& host, platform::HardwareClock& hardwareClock, const CommandLine& commandLine,
               platform::Graphics* graphics)
{
    // Until the configuration is read, boxes take its defaults.
    beginStartup(host, consoleStyle(Config{}, false), commandLine);
    removeInterruptedSaves(commandLine.suffixLetter);
    StartupSettings settings;
    // fatalExit never returns, so the code below can count on settings that were read.
    if (loadStartupSettings(host, false, commandLine.suffixLetter, settings) != kConfigRead)
        fatalExit(host, kConfigNotFoundMessage);
    Station station(host);
    station.config = settings.config;
    station.configureSaver();
    if (graphics) station.saver.useGraphics(*graphics);
    station.suffix = commandLine.suffixLetter;
    station.hardwareClock = &hardwareClock;
    LoopState loop;
    runStation(station, loop);
    // A fatal end goes through fatalExit, which is told whether the pause is already written; any
    // other end returns its exit code to the caller.
    if (station.end.fatal) fatalExit(host, station.end.message, station.end.pauseWritten);
    return station.end.exitCode;
}

}  // namespace quorvel::scheduler
