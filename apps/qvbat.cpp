// qvbat: runs a DOS batch file or command line with Quorvel's own command
// interpreter and exits with the final errorlevel.
//   qvbat FILE.bat [ARGS]    qvbat COMMAND LINE    qvbat /C COMMAND LINE
// With no arguments it starts the interactive shell. The /C form lets qvbat
// stand as COMSPEC. A single argument is the command line itself, as it
// stands; several are joined with blanks, and one that holds a blank (a
// shell already took its quotes off) is put back in double quotes so that
// it stays one argument.
#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/dos_paths.h"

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
    quorvel::platform::CommandInterpreter interpreter;
    return interpreter.run(commandLineOf(words));
}
