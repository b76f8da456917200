// Ending the process from anywhere: the display is given back to the
// terminal in its normal state, a farewell text stays visible on the normal
// screen, and the process ends with the exit code. A program that never got
// its display says why on standard error instead.
#pragma once

#include <string_view>

#include "textmode/screen.h"

namespace quorvel::platform {

// The exit code of every fatal end (the outer batch loop tests errorlevel 1).
inline constexpr int kFatalExitCode = 1;

// farewell is in screen codes (code page 437); it is printed on standard
// output after the display has been released, ending with a line feed.
[[noreturn]] void endProgram(Screen& screen, int exitCode, std::string_view farewell);

// Before any display was opened: the reason as one line on standard error,
// then the fatal exit code.
[[noreturn]] void endWithoutDisplay(std::string_view reason);

}  // namespace quorvel::platform
