// Reading quorvel.cfg; see config.h.
#include "station/config.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "console/notices.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "station/station_names.h"

namespace quorvel::scheduler {

namespace {

// Lines are read in pieces of at most this many characters.
constexpr std::size_t kConfigLineLength = 99;
constexpr int kIdleNoticeWaitMs = 1500;
constexpr int kIdleLeadMargin = 3;  // seconds the idle task must leave beyond beforeAOS

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithKey(std::string_view line, std::string_view key)
{
    if (line.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (lowerAscii(line[i]) != lowerAscii(key[i])) return false;
    return true;
}

// Decimal conversion as the C library's atoi/atol does it on a machine whose
// integers have the given width: digits beyond the range wrap around.
template <class Int>
Int decimalValue(std::string_view text)
{
    using Unsigned = std::make_unsigned_t<Int>;
    std::size_t i = 0;
    while (i < text.size() && isBlankOrTab(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    Unsigned value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(text[i] - '0'));
    if (negative) value = static_cast<Unsigned>(0u - value);
    return static_cast<Int>(value);
}

// The longest decimal number at the start of text (sign, digits, fraction,
// exponent), as strtod would read it, without its hexadecimal and infinity forms.
std::string decimalPrefix(std::string_view text)
{
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return {};
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (digits() > 0) end = i;
    }
    return std::string(text.substr(0, end));
}

double realValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlankOrTab(text[i])) ++i;
    std::string number = decimalPrefix(text.substr(i));
    if (number.empty()) return 0.0;
    // The file always writes a point; the library reads the locale's own mark.
    const char* mark = std::localeconv()->decimal_point;
    if (mark && mark[0] && mark[0] != '.') std::replace(number.begin(), number.end(), '.', mark[0]);
    return std::strtod(number.c_str(), nullptr);
}

bool isListDelimiter(char c) { return c == ' ' || c == '\t' || c == ','; }

void readList(std::string_view value, ElevationMask& list)
{
    std::size_t pos = 0;
    for (std::size_t entry = 0; entry < list.size(); ++entry) {
        while (pos < value.size() && isListDelimiter(value[pos])) ++pos;
        if (pos >= value.size()) {
            // Out of tokens: the rest repeat the last entry read (a list
            // without any token reads as zeros).
            list[entry] = entry == 0 ? 0 : list[entry - 1];
            continue;
        }
        std::size_t end = pos;
        while (end < value.size() && !isListDelimiter(value[end])) ++end;
        list[entry] = decimalValue<std::int16_t>(value.substr(pos, end - pos));
        pos = end;
    }
}

// A quoted text is what lies between the first two double quotes; without
// the closing one nothing is taken. An unquoted text ends at its first blank.
bool readText(std::string_view value, std::size_t limit, std::string& text)
{
    std::size_t open = value.find('"');
    if (open != std::string_view::npos) {
        std::size_t close = value.find('"', open + 1);
        if (close == std::string_view::npos) return false;
        text = value.substr(open + 1, std::min(close - open - 1, limit));
        return true;
    }
    std::string_view copied = value.substr(0, limit);
    copied = copied.substr(0, copied.find_first_of(" \n"));
    text = copied;
    return true;
}

// Applies the value to one field; the overload is chosen by the field's kind.
struct ValueReader {
    std::string_view value;
    void operator()(std::int16_t& field) const { field = decimalValue<std::int16_t>(value); }
    void operator()(std::int32_t& field) const { field = decimalValue<std::int32_t>(value); }
    void operator()(double& field) const { field = realValue(value); }
    void operator()(ElevationMask& field) const { readList(value, field); }
    void operator()(TextKey field) const { readText(value, field.limit, field.value); }
    void operator()(UserCommandKey field) const
    {
        if (field.count < 0 || field.count >= kUserCommandSlots) return;
        if (readText(value, 59, field.slots[static_cast<std::size_t>(field.count)])) ++field.count;
    }
};

void applyKeyRule(platform::Host& host, std::string_view key, Config& c)
{
    if (key == "passesToDisplay") {
        if (c.passesToDisplay >= 20) c.passesToDisplay = 22;
    } else if (key == "minKepTimeStep") {
        c.minKepTimeStep = std::max<std::int16_t>(c.minKepTimeStep, 1);
    } else if (key == "aoslosAccuracy") {
        if (c.aoslosAccuracy < 0.1) c.aoslosAccuracy = 0.1;
    } else if (key == "directvideo") {
        if (c.directvideo != 0) c.directvideo = 1;
    } else if (key == "backgroundColor") {
        host.screen.setTextBackground(c.backgroundColor);
        host.screen.clearWindow();
    }
}

void raiseIdleTaskLead(platform::Host& host, bool soundMuted, Config& c)
{
    int least = std::min(c.beforeAOS + kIdleLeadMargin, 32767);
    if (c.idleTaskRunSeconds == 0 || c.idleTaskRunSeconds >= least) return;
    std::string text = console::formatLine("IdleTaskRunSeconds loaded as %d, now set to beforeAOS (%d)",
                                           c.idleTaskRunSeconds, c.beforeAOS);
    showNotice(host, consoleStyle(c, soundMuted), text, console::kMessageStays);
    console::waitForKey(host, kIdleNoticeWaitMs);
    c.idleTaskRunSeconds = static_cast<std::int16_t>(least);
}

}  // namespace

std::string configFileName(char suffix) { return suffixedName("quorvel", suffix, ".cfg"); }

console::ConsoleStyle consoleStyle(const Config& config, bool soundMuted)
{
    return console::ConsoleStyle{config.backgroundColor, config.borderColor, soundMuted};
}

bool applyConfigLine(platform::Host& host, std::string_view line, Config& config)
{
    // A line is a C text: a NUL byte in it ends it.
    line = line.substr(0, line.find('\0'));
    if (line.empty() || line[0] == ';') return false;
    return forEachKey(config, [&](std::string_view key, auto&& field) {
        if (!startsWithKey(line, key)) return false;
        // The value starts one character after the key, whatever that character is.
        std::string_view value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string_view{};
        ValueReader{value}(field);
        applyKeyRule(host, key, config);
        return true;
    });
}

int readConfig(platform::Host& host, bool soundMuted, char suffix, Config& config)
{
    std::string name = configFileName(suffix);
    platform::OpenFile file(name, "r");
    if (!file) {
        std::string text = console::formatLine(
            "Error opening %s, all batch, xx-nn.bat, quorvel.cfg,\r\nand quorvel.pri files must be located in the "
            "same directory\r\nas QUORVEL.EXE!",
            name.c_str());
        showError(host, consoleStyle(config, soundMuted), text, console::kMessageWaitKey);
        return kConfigMissing;
    }
    config.userCommandCount = 0;
    config.screenSaver = ScreenSaverSettings{};
    std::string line;
    while (platform::readLine(file.get(), line, kConfigLineLength)) applyConfigLine(host, line, config);
    raiseIdleTaskLead(host, soundMuted, config);
    return kConfigRead;
}

std::string unreadableSettings(std::initializer_list<std::string_view> dosNames, const std::string& hostFolder)
{
    for (std::string_view name : dosNames) {
        std::string path = hostFolder.empty() ? platform::hostPath(name)
                                              : platform::caseBlindPath(hostFolder + "/" + std::string(name));
        std::string reason = path.empty() ? "" : platform::unreadableReason(path);
        if (reason.empty()) continue;
        return "cannot read " + std::string(name) + (hostFolder.empty() ? "" : " in " + hostFolder) + ": " + reason;
    }
    return "";
}

}  // namespace quorvel::scheduler
