// qvbat: runs a DOS batch file or command line with Quorvel's own command
// interpreter and exits with the final errorlevel.
//   qvbat FILE.bat [ARGS]    qvbat COMMAND LINE    qvbat /C COMMAND LINE
// With no arguments it starts the interactive shell. The /C form lets qvbat
// stand as COMSPEC. A single argument is the command line itself, as it
// stands; several are joined with blanks, and one that holds a blank (a
// shell already took its quotes off) is put back in double quotes so that
// it stays one argument.
// Started with QUORVEL_START, it keeps that clock running from its own
// start and starts every program on it, so a station loop (quorvel, then
// track.bat, then quorvel again) runs on one clock.
#include <string>
#include <vector>

#include "dos/command_interpreter.h"
#include "platform/child_process.h"
#include "platform/dos_paths.h"
#include "platform/system_clock.h"

namespace {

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
    quorvel::platform::anchorDriveCHere();
    int first = 1;
    if (argc > 1 && (std::string(argv[1]) == "/C" || std::string(argv[1]) == "/c")) first = 2;
    std::vector<std::string> words(argv + first, argv + argc);
    quorvel::platform::SystemClock clock;
    quorvel::platform::ChildrenOnClock childrenOnClock(clock);
    quorvel::platform::CommandInterpreter interpreter;
    return interpreter.run(commandLineOf(words));
}
