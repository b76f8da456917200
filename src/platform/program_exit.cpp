// See program_exit.h.
#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "textmode/cp437.h"

namespace quorvel::platform {

// Both ways out write their text, flush it and call std::exit, which skips the destructors of
// locals still on the stack. With a display, the last picture is presented and the display
// released before the farewell is printed.
void endProgram(Screen& screen, int exitCode, std::string_view farewell)
{
    screen.present();
    screen.releaseDisplay();
    std::string text = cp437ToUtf8(farewell);
    // An empty farewell prints nothing, not even a line feed.
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::exit(exitCode);
}

void endWithoutDisplay(std::string_view reason)
{
    std::string line(reason);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::exit(kFatalExitCode);
}

}  // namespace quorvel::platform
