// qvbat: runs a DOS batch file or command line with Quorvel's own command
// interpreter and exits with the final errorlevel.
//   qvbat FILE.bat [ARGS]    qvbat COMMAND LINE    qvbat /C COMMAND LINE
// With no arguments it starts the interactive shell. The /C form lets qvbat
// stand as COMSPEC. A single argument is the command line itself, as it
// stands; several are joined with blanks, and one that holds a blank (a
// shell already took its quotes off) is put back in double quotes so that
// it stays one argument.
// Started with QUORVEL_START (or QUORVEL_SPEED), it keeps that clock running from its own
// start and starts every program on it, so a station loop (quorvel, then
// track.bat, then quorvel again) runs on one clock.
#include <string>
#include <vector>

#include "dos/command_interpreter.h"
#include "platform/child_process.h"
#include "platform/dos_paths.h"
#include "platform/program_help.h"
#include "platform/system_clock.h"

namespace {

constexpr quorvel::platform::ProgramAbout kAbout{
    "qvbat", "Usage: qvbat FILE.bat [ARGS] | qvbat [/C] COMMAND LINE | qvbat\n",
    R"(Runs a DOS batch file or command line with Quorvel's own command interpreter and
exits with the final errorlevel; without arguments, an interactive shell. /C lets
qvbat stand as COMSPEC. A station loop runs "qvbat track.bat" after each Quorvel.
Environment:
  QUORVEL_START         start the clock at this instant (ISO-8601 UTC or @seconds);
                        the programs it starts go on from the same clock
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
  QUORVEL_DRIVE_<X>     the host folder of drive X:
  COMSPEC, PATH         the command interpreter and the search path of programs
A first word beginning with "--" is not a command: it is a wrong use (exit code 2).
)"};

std::string commandLineOf(const std::vector<std::string>& words)
{
    if (words.size() == 1) return words.front();
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line.push_back(' ');
        bool regroup = word.find_first_of(" \t") != std::string::npos && word.find('"') == std::string::npos;
        line += regroup ? "\"" + word + "\"" : word;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    if (auto answered = quorvel::platform::answerAboutRequest(argc, argv, kAbout)) return *answered;
    if (argc > 1 && std::string(argv[1]).starts_with("--"))
        return quorvel::platform::wrongUse(kAbout, std::string("unknown option ") + argv[1]);
    quorvel::platform::anchorDriveCHere();
    int first = 1;
    if (argc > 1 && (std::string(argv[1]) == "/C" || std::string(argv[1]) == "/c")) first = 2;
    std::vector<std::string> words(argv + first, argv + argc);
    quorvel::platform::SystemClock clock;
    quorvel::platform::ChildrenOnClock childrenOnClock(clock);
    quorvel::platform::CommandInterpreter interpreter;
    return interpreter.run(commandLineOf(words));
}
