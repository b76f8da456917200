// qvbat: runs a DOS batch file or command line with Quorvel's own command
// interpreter and exits with the final errorlevel.
//   qvbat FILE.bat [ARGS]    qvbat COMMAND LINE    qvbat /C COMMAND LINE
// With no arguments it starts the interactive shell. The /C form lets qvbat
// stand as COMSPEC. Started with QUORVEL_START, it keeps that clock running
// from its own start and starts every program on it, so a station loop
// (quorvel, then track.bat, then quorvel again) runs on one clock.
#include <string>

#include "platform/child_process.h"
#include "platform/command_interpreter.h"
#include "platform/system_clock.h"

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 1 && (std::string(argv[1]) == "/C" || std::string(argv[1]) == "/c")) first = 2;
    std::string line;
    for (int i = first; i < argc; ++i) {
        if (!line.empty()) line.push_back(' ');
        line += argv[i];
    }
    quorvel::platform::SystemClock clock;
    quorvel::platform::ChildrenOnClock childrenOnClock(clock);
    quorvel::platform::CommandInterpreter interpreter;
    return interpreter.run(line);
}
