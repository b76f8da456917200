/*
 * Settles which interrupt vector to use, checks the driver chain on it, then sets or only reports
 * the flip mode. The vector comes from the first key line of an IT.INI, looked for in the
 * INSTANTTRACK folder and then in the current one, with a fixed default last. The command word is
 * checked before a file or driver is touched. A mode is sent only once a rotor handler was found
 * and the operator has accepted a lacking FlipDRV.
 */
#include "flip/vantorel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "tracking/driver_headers.h"

namespace quorvel::flip {

namespace {

constexpr std::size_t kIniLineLength = 127;
constexpr std::size_t kInstantTrackLength = 40;
constexpr std::string_view kKey = "kct_int_number";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

enum class IniLook { NoFile, NoKeyLine, Found };

// Stops at the first line that parses. The vector is written only on Found, so a failed try leaves
// the caller's value alone.
IniLook vectorFromFile(const std::string& dosName, int& vector)
{
    std::FILE* file = platform::openFile(dosName, "r");
    if (!file) return IniLook::NoFile;
    std::string line;
    bool found = false;
    while (!found && platform::readLine(file, line, kIniLineLength)) found = parseKctLine(line, vector);
    std::fclose(file);
    return found ? IniLook::Found : IniLook::NoKeyLine;
}

std::string unusableInstantTrack(const std::string& instantTrack, IniLook look)
{
    std::string why = look == IniLook::NoFile ? "no IT.INI there" : "its IT.INI has no kct_int_number line";
    return "vantorel: INSTANTTRACK \"" + instantTrack + "\": " + why +
           " (it names the DOS folder of IT.INI, such as C:\\IT, in at most " + std::to_string(kInstantTrackLength) +
           " characters); IT.INI of the current folder is used, else vector 63h\n";
}

// Only text is lowered, so word must be given in lower case. The cast matters because tolower is
// undefined for negative char values.
bool lowerIs(const std::string& text, std::string_view word)
{
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

}  // namespace

bool parseKctLine(std::string_view line, int& vector)
{
    line = skipBlanks(line);
    if (line.substr(0, kKey.size()) != kKey) return false;
    line = skipBlanks(line.substr(kKey.size()));
    // Demanding '=' after the blanks rejects longer names that merely begin with the key, such as
    // kct_int_number2.
    if (line.empty() || line.front() != '=') return false;
    line = skipBlanks(line.substr(1));
    // strtoul needs a terminated string, which a view does not promise, hence the copy.
    std::string digits(line.substr(0, 16));
    char* end = nullptr;
    unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    // strtoul would accept a sign, so one is refused here.
    if (end == digits.c_str() || digits.front() == '-' || digits.front() == '+') return false;
    // Only the low byte is kept: 163 is read as 163h and gives vector 63h.
    vector = static_cast<int>(value & 0xFF);
    return true;
}

int vectorFromItIni(const std::string& instantTrack, std::string* unusable)
{
    int vector = kDefaultVector;
    if (!instantTrack.empty()) {
        IniLook look = vectorFromFile(instantTrack.substr(0, kInstantTrackLength) + "\\IT.INI", vector);
        if (look == IniLook::Found) return vector;
        // Filled in even if the current folder's IT.INI then supplies the vector.
        if (unusable) *unusable = unusableInstantTrack(instantTrack, look);
    }
    if (vectorFromFile("IT.INI", vector) == IniLook::Found) return vector;
    return kDefaultVector;
}

int runVantorel(const std::vector<std::string>& arguments, platform::Drivers& drivers, VantorelIo& io)
{
    io.write("Vantorel version 0.6\n");
    if (arguments.size() > 1) {
        io.write("  Usage:  vantorel [on|off]\n");
        return 1;
    }
    int mode = -1;
    if (arguments.size() == 1) {
        if (lowerIs(arguments[0], "on"))
            mode = 1;
        else if (lowerIs(arguments[0], "off"))
            mode = 0;
        else {
            io.write("\"" + arguments[0] + "\" is not valid.  Use \"on\" or \"off\".\n");
            return 1;
        }
    }
    std::string unusable;
    int vector = vectorFromItIni(io.instantTrack, &unusable);
    if (!unusable.empty() && io.warn) io.warn(unusable);
    tracking::ChainWalk walk = tracking::walkRotorChain(drivers, vector);
    if (walk.rotorHandlers == 0) {
        io.write("No RotorDRV is installed.  Can't Vantorel without one!\n");
        return 1;
    }
    if (!walk.flipFound) {
        io.write("I can't find FlipDRV.  Shall I proceed anyway? (y/N) ");
        std::string answer;
        // End of input counts as no; leaving here has sent no mode.
        if (!io.readLine(answer) || answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) return 0;
    }
    if (mode >= 0) drivers.call(vector, platform::driverCall(0x7F, static_cast<std::uint8_t>(mode)));
    // Asked after any change, so the text shows the mode the call returns, not the one requested.
    platform::DriverRegisters flipped = drivers.call(vector, platform::driverCall(0x7E));
    io.write(std::string("Flip mode is: ") + (flipped.al() != 0 ? "inverted" : "normal") + ".\n");
    return 0;
}

}  // namespace quorvel::flip
