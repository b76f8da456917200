// Dravelon's command line; see launcher_arguments.h.
#include "launcher/launcher_arguments.h"

namespace quorvel::launcher {

// Works in unsigned arithmetic, where overflow wraps by definition; "-5" becomes FFFFFFFBh, which
// read32 turns back into -5. Text without digits gives 0.
std::uint32_t readDecimal(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    std::uint32_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    return negative ? 0u - value : value;
}

namespace {

// Keeps the low 16 bits: "70000" becomes 4464, and "40000" becomes -25536.
std::int16_t read16(const std::string& text) { return static_cast<std::int16_t>(readDecimal(text)); }
std::int32_t read32(const std::string& text) { return static_cast<std::int32_t>(readDecimal(text)); }

}  // namespace

bool parseLauncherArguments(const std::vector<std::string>& arguments, LauncherArguments& out)
{
    // Checked before any indexing; on false, out is untouched. Arguments beyond the ninth are
    // ignored.
    if (arguments.size() < static_cast<std::size_t>(kLauncherArgumentCount)) return false;
    // An empty first argument has no letter to take, so the mode becomes a zero character.
    out.mode = arguments[0].empty() ? '\0' : arguments[0][0];
    out.endTime = arguments[1];
    out.stopTime = read32(arguments[2]);
    out.injectI = read16(arguments[3]);
    out.maxPgCycles = read16(arguments[4]);
    out.abortIdleSeconds = read16(arguments[5]);
    out.nextStart = read32(arguments[6]);
    out.keyWaitMs = read16(arguments[7]);
    out.renameXulToOut = read16(arguments[8]);
    return true;
}

}  // namespace quorvel::launcher
