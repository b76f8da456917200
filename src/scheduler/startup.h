// Quorvel's start-up and its one fatal-error exit. Start-up so far: text
// mode, the program's own folder, the multitasker check, the start-up
// notices box, and the configuration with the time-zone offset.
#pragma once

#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/graphics.h"
#include "host/hardware_clock.h"
#include "host/host.h"

namespace quorvel::scheduler {

// What Quorvel takes from its command line.
struct CommandLine {
    std::string programPath;  // as the program was started (argv[0])
    char suffixLetter = 0;    // first character of the first argument; 0 for none
};

CommandLine readCommandLine(int argc, const char* const* argv);

// The folder to make current: the program path without its last "\" and
// file name, only when the path names a drive ("C:\QV\QUORVEL.EXE" gives
// "C:\QV", "C:\QUORVEL.EXE" gives "C:\"); empty when it names none, as
// every host path does, and the current folder then stays.
std::string programDirectory(std::string_view programPath);

// The DESQview multitasker never runs on this host: 0 (not present).
int detectDesqview();

// The text of the start-up notices box: the multitasker line, then the
// suffix letter's line; empty when there is nothing to tell.
std::string startupNotices(int desqviewVersion, char suffixLetter);

// The start-up steps before the configuration: 80 x 25 text mode in 7 on 0,
// the program's folder, the multitasker check, and the box with the
// start-up notices (the suffix letter) in the style's colours. Returns the
// multitasker's version, 0 when absent.
int beginStartup(platform::Host& host, const console::ConsoleStyle& style, const CommandLine& commandLine);

// Removes the temporary files that saves of the station's files leave when
// the program is killed in the middle of one (the pass file's "pass.tmp" and
// the hidden ".NAME.tmp" beside the others); the files themselves stay whole.
void removeInterruptedSaves(char suffixLetter);

// The fatal-error screen: text mode, normal cursor, 7 on 0, cleared, the
// message written from column 1 of row 1.
void showFatalMessage(platform::Host& host, std::string_view message);

// The one fatal-error exit: track.bat becomes the pause of command x
// (unless pauseWritten: it holds the out-of-passes pause already), so that
// the station loop stops there instead of running the last hand-over again,
// or is removed when the pause cannot be written (leaveFatalPause);
// unattended, the message goes to the station's log; then the screen above, the terminal given back in its normal state with
// the message printed on it, and the process ends with exit code 1.
[[noreturn]] void fatalExit(platform::Host& host, std::string_view message, bool pauseWritten = false);

// Quorvel from start to end; the result is the exit code. The hardware
// clock is read for the clock upkeep (main() passes the RTC device).
int runQuorvel(platform::Host& host, platform::HardwareClock& hardwareClock, const CommandLine& commandLine,
               platform::Graphics* graphics = nullptr);

}  // namespace quorvel::scheduler
