// The STUFFIT command lines that make PG and PB end on time: the keystroke
// stuffer is loaded with a schedule (an Esc into PG at the end of the pass;
// "Q" or a timed series of keys into PB) just before the program starts.
#pragma once

#include <cstdint>
#include <string>

#include "host/text_console.h"
#include "launcher/launcher_arguments.h"

namespace quorvel::launcher {

enum class StuffTarget { Pg, Pb };

// "+S K " below a minute, "+M:SS K " from a minute on (K the key code);
// "" for 0 seconds or less.
std::string formatDelay(std::int64_t seconds, int keyCode);
// The same delay followed by the quit key: "+S 'Q'\n" or "+M:SS 'Q'\n"; "" for 0 or less.
std::string formatQuitDelay(std::int64_t seconds);

// The whole command line for the target at the instant now (calendar
// seconds); mode N has none (STUFFIT is not used when a pass starts at once).
std::string stuffitCommandLine(StuffTarget target, const LauncherArguments& arguments, std::int32_t now);

// Shows and runs the command line (or says why STUFFIT is not used), pausing
// the key wait so the operator can read it.
void stuffKeys(StuffTarget target, const LauncherArguments& arguments, platform::CompanionHost& host);

}  // namespace quorvel::launcher
