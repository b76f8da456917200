// STUFFIT command lines for PG and PB; see stuff_keys.h.
#include "launcher/stuff_keys.h"

#include <cstdio>

namespace quorvel::launcher {

namespace {

constexpr int kKeyEscape = 27, kKeyI = 73, kKeyEnter = 13;

// PB's status line once its directory is current and it has nothing to do:
// the quit delay counts from the moment this text shows at row 25, column 30.
constexpr const char* kPbIdleTrigger = "F1,25,30,'DIR: Up-To-Date  AUTO: Idle' ";

std::string delayText(std::int64_t seconds)
{
    char text[48];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "+%lld", static_cast<long long>(seconds));
    else
        std::snprintf(text, sizeof text, "+%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

std::string pbKeys(const LauncherArguments& arguments, std::int32_t now)
{
    switch (arguments.mode) {
    case 'A': return "=" + arguments.endTime + " 'Q'";
    case 'I': {
        // Wide arithmetic: the arguments are outside input and may be anything.
        std::int64_t untilNext = static_cast<std::int64_t>(arguments.nextStart) - now;
        std::int64_t firstKey = arguments.injectI;
        std::string keys = formatDelay(firstKey, kKeyI);
        if (firstKey < untilNext) keys += formatDelay(untilNext - firstKey + 1, kKeyEnter);
        return keys + kPbIdleTrigger + formatQuitDelay(arguments.abortIdleSeconds);
    }
    case 'L': return formatDelay(arguments.injectI, kKeyI) + "\n";
    default: return "";
    }
}

}  // namespace

std::string formatDelay(std::int64_t seconds, int keyCode)
{
    if (seconds <= 0) return "";
    return delayText(seconds) + " " + std::to_string(keyCode) + " ";
}

std::string formatQuitDelay(std::int64_t seconds)
{
    if (seconds <= 0) return "";
    return delayText(seconds) + " 'Q'\n";
}

std::string stuffitCommandLine(StuffTarget target, const LauncherArguments& arguments, std::int32_t now)
{
    if (arguments.mode == 'N') return "";
    std::string line = "stuffit ";
    if (target == StuffTarget::Pg) return line + "=" + arguments.endTime + " " + std::to_string(kKeyEscape);
    return line + pbKeys(arguments, now);
}

void stuffKeys(StuffTarget target, const LauncherArguments& arguments, platform::CompanionHost& host)
{
    if (arguments.mode == 'N') {
        host.console.write("\r\nStart Now Command, STUFFIT.COM not used!\r\n");
        host.clock.sleepMs(arguments.keyWaitMs);
        return;
    }
    std::string line = stuffitCommandLine(target, arguments, host.clock.now());
    host.console.write("\r\nStuffit command is:\r\n  " + line + "\r\n");
    host.clock.sleepMs(arguments.keyWaitMs);
    host.commands.run(line);
}

}  // namespace quorvel::launcher
