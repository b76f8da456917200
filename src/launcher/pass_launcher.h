// Dravelon, the pass launcher started from track.bat for a PACSAT satellite:
// runs PG while messages wait for upload and the pass lasts, then writes
// spb.bat, which runs PB with STUFFIT's keys loaded and unloads STUFFIT
// after it. The operator may skip PG (B) or both programs (S) at a prompt.
#pragma once

#include <string>
#include <vector>

#include "host/text_console.h"

namespace quorvel::launcher {

// Exit codes; track.bat calls spb.bat only after kSpbReady.
inline constexpr int kSpbReady = 0;
inline constexpr int kNoPb = 1;

// The key pressed within ms milliseconds (read without echo), or 0.
int waitForKeyMs(platform::CompanionHost& host, int ms);

// The whole run; arguments without the program name. Returns the exit code.
int runPassLauncher(const std::vector<std::string>& arguments, platform::CompanionHost& host);

}  // namespace quorvel::launcher
