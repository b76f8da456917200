// quorvel3.dat; see console_state.h.
#include "station/console_state.h"

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace quorvel::scheduler {

// Keeps the command page and the sound switch across runs. Saving appends the two values in the
// order in which loading reads them, so both functions must change together.
void loadConsoleState(ConsoleState& state)
{
    platform::OpenFile file(kConsoleStateFileName, "rb");
    if (!file) return;
    // Filled apart and copied only when complete, so a short file cannot change half of the
    // caller's state.
    ConsoleState read;
    bool whole = platform::readI16(file.get(), read.commandPage) && platform::readI16(file.get(), read.soundMuted);
    if (whole && read.commandPage >= 0 && read.commandPage < kCommandPages) state = read;
}

void saveConsoleState(const ConsoleState& state)
{
    std::string bytes;
    platform::putI16(bytes, state.commandPage);
    platform::putI16(bytes, state.soundMuted);
    platform::replaceFile(kConsoleStateFileName, bytes);  // a failure keeps the defaults of the next start
}

}  // namespace quorvel::scheduler
