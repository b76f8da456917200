// Ending the process from anywhere: the display is given back to the
// terminal in its normal state, a farewell text stays visible on the normal
// screen, and the process ends with the exit code.
#pragma once

#include <string_view>

#include "platform/screen.h"

namespace quorvel::platform {

// farewell is in screen codes (code page 437); it is printed on standard
// output after the display has been released, ending with a line feed.
[[noreturn]] void endProgram(Screen& screen, int exitCode, std::string_view farewell);

}  // namespace quorvel::platform
