// Loading and saving pass.txt; see pass_file.h.
#include "station/pass_file.h"

#include <cstdio>

#include "console/notices.h"
#include "console/time_text.h"
#include "platform/files.h"
#include "station/pass_time.h"
#include "station/station_names.h"
#include "station/text_fields.h"

namespace quorvel::scheduler {

namespace {

// Column layout of a pass line (0-based).
constexpr std::size_t kNameColumn = 5, kAosDateColumn = 12, kAosTimeColumn = 20, kMaxTimeColumn = 27,
                      kLosTimeColumn = 34, kLosDateColumn = 41, kElevationColumn = 49, kAbortTimeColumn = 66,
                      kAbortDateColumn = 73;
// A pass line is longer than this, its line feed included.
constexpr std::size_t kShortestPassLine = 51;
constexpr std::size_t kShortestAbortLine = 64;

std::string headerLine(std::int32_t now)
{
    std::string offset = console::formatLine("%+2d", utcOffsetHours(now));
    return console::formatLine("Quorvel Version %4.3lf pass file, time is UTC%s\n", kProgramVersion, offset.c_str());
}

std::string rightAligned(std::string_view text, std::size_t width)
{
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + std::string(text);
}

std::string firstToken(std::string_view text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    return std::string(text.substr(0, text.find(' ')));
}

using Readings = platform::LocalReadings;

// The reading of a time in the repeated hour that keeps the list in order:
// the earlier one unless that falls before the time it must follow.
std::int32_t readingFrom(const Readings& readings, std::int32_t notBefore)
{
    return readings.earlier >= notBefore ? readings.earlier : readings.later;
}

// The later reading unless that falls after the time it must precede.
std::int32_t readingUpTo(const Readings& readings, std::int32_t notAfter)
{
    return readings.later <= notAfter ? readings.later : readings.earlier;
}

struct AosAndLos {
    std::int32_t aos = 0;
    std::int32_t los = 0;
};

// A pass follows the one above it in the file. The first pass has none; its
// LOS was not past at the save, so a header offset that only the later
// reading has puts that LOS after the clocks went back.
AosAndLos orderedAosAndLos(const Readings& aos, const Readings& los, const PassLineOrder& order)
{
    if (order.previousAos) {
        std::int32_t first = readingFrom(aos, *order.previousAos);
        return {first, readingFrom(los, first)};
    }
    const std::optional<int>& saved = order.savedOffsetHours;
    bool savedAfterChange = saved && utcOffsetHours(los.later) == *saved && utcOffsetHours(los.earlier) != *saved;
    std::int32_t last = savedAfterChange ? los.later : los.earlier;
    return {readingUpTo(aos, last), last};
}

bool isHeaderLine(std::string_view line) { return equalIgnoringCase(column(line, 0, 7), "Quorvel"); }

// The "UTC%+d" of the header line; nothing when the line has none.
std::optional<int> headerOffsetHours(std::string_view line)
{
    std::size_t at = line.find("UTC");
    if (at == std::string_view::npos) return std::nullopt;
    return leadingNumber(line.substr(at + 3));
}

// Written only for a pass with an abort time. An abort at exactly 00:00:00
// writes 000000, which the number test alone would read as no abort.
bool lineHasAbort(std::string_view line)
{
    if (line.size() + 1 <= kShortestAbortLine) return false;
    std::string_view marker = column(line, kAbortTimeColumn + 1, 1);
    if (marker.empty() || marker[0] == ' ') return false;
    return leadingNumber(column(line, kAbortTimeColumn, 6)) > 0 || column(line, kAbortTimeColumn, 6) == "000000";
}

}  // namespace

std::string passFileRoot(char suffix) { return suffixedName("pass", suffix, ""); }

std::string formatPassLine(const PassRecord& pass)
{
    std::string line = console::formatLine("%3d  ", pass.priority) + rightAligned(pass.name, kPassNameLength) + " " +
                       passDateText(pass.aos) + " " + compactTimeText(pass.aos) + " " + compactTimeText(pass.maxTime) +
                       " " + compactTimeText(pass.los) + " " + passDateText(pass.los) +
                       console::formatLine(" %2d               ", pass.maxElevation);
    if (pass.hasAbort()) line += compactTimeText(pass.abortTime) + " " + passDateText(pass.abortTime);
    return line + "\n";
}

std::optional<PassRecord> parsePassLine(std::string_view line, bool hasHeader, const PassLineOrder& order)
{
    platform::ZoneTransitions zone;
    return parsePassLine(line, hasHeader, order, zone);
}

std::optional<PassRecord> parsePassLine(std::string_view line, bool hasHeader, const PassLineOrder& order,
                                        platform::ZoneTransitions& zone)
{
    if (line.size() < 4 || line[3] != ' ' || line.size() + 1 <= kShortestPassLine) return std::nullopt;
    bool utc = !hasHeader;
    std::string_view aosDate = column(line, kAosDateColumn, 7);
    auto losReadings =
        console::parsePassTimeReadings(column(line, kLosDateColumn, 7), column(line, kLosTimeColumn, 6), utc, zone);
    auto aosReadings = console::parsePassTimeReadings(aosDate, column(line, kAosTimeColumn, 6), utc, zone);
    auto maxReadings = console::parsePassTimeReadings(aosDate, column(line, kMaxTimeColumn, 6), utc, zone);
    if (!losReadings || !aosReadings || !maxReadings) return std::nullopt;
    auto [aos, los] = orderedAosAndLos(*aosReadings, *losReadings, order);
    std::int32_t maxTime = readingFrom(*maxReadings, aos);
    // The file gives no date for the maximum: it is the first such time of
    // day from AOS on, the next day's when it falls after midnight.
    if (maxTime < aos) maxTime = sameTimeNextDay(maxTime, utc);

    PassRecord pass;
    pass.aos = aos;
    pass.los = los;
    pass.maxTime = maxTime;
    pass.maxElevation = static_cast<std::int16_t>(leadingNumber(column(line, kElevationColumn, 2)));
    pass.name = firstToken(line.substr(kNameColumn)).substr(0, kPassNameLength);
    pass.priority = 1;
    if (hasHeader && line[2] != ' ')
        pass.priority = static_cast<std::uint8_t>(leadingNumber(column(line, 0, 3)) & 0xFF);
    if (lineHasAbort(line)) {
        auto abort = console::parsePassTimeReadings(column(line, kAbortDateColumn, 7),
                                                    column(line, kAbortTimeColumn, 6), utc, zone);
        if (abort) {
            pass.abortTime = readingFrom(*abort, aos);
            pass.abortFromFile = true;
        }
    }
    return pass;
}

int loadPassFile(platform::Host& host, const console::ConsoleStyle& style, PassList& list, std::int32_t now,
                 int maxCount, char suffix)
{
    list.passes.clear();
    list.currentPass = 0;
    list.windowTop = 0;
    platform::OpenFile file(passFileRoot(suffix) + ".txt", "rb");
    if (!file) {
        showError(host, style, "Could not open pass file", console::kMessageTimed);
        return 0;
    }
    showNotice(host, style, "Loading pass file", console::kMessageStays);
    list.hasHeader = false;
    PassLineOrder order;
    platform::ZoneTransitions zone;
    std::string line;
    while (list.count() < maxCount && readTextLine(file.get(), line)) {
        if (!list.hasHeader && isHeaderLine(line)) {
            list.hasHeader = true;
            order.savedOffsetHours = headerOffsetHours(line);
        }
        auto pass = parsePassLine(line, list.hasHeader, order, zone);
        if (!pass) continue;
        order.previousAos = pass->aos;
        if (pass->los < now) continue;
        if (pass->abortTime != -1 && pass->abortTime <= now) continue;
        list.passes.push_back(std::move(*pass));
    }
    console::clearScreen(host, style.backgroundColor);
    return list.count();
}

MaybeFatal savePassFile(platform::Host& host, const console::ConsoleStyle& style, PassList& list, std::int32_t now,
                        char suffix)
{
    std::string root = passFileRoot(suffix);
    std::string tmpName = root + ".tmp";
    platform::FileReplacement file(root + ".txt", platform::ReplaceNames{tmpName, root + ".bak"});
    bool written = false;
    if (file.opened()) {
        auto count = static_cast<unsigned>(list.count());
        showNotice(host, style, console::formatLine("Saving up to %u passes in pass file.", count),
                   console::kMessageStays);
        std::string text = headerLine(now) + kPassFileHeading;
        for (int i = 0; i < list.count(); ++i) {
            const PassRecord& pass = list.at(i);
            if (pass.los >= now && i != list.skipOnSave) text += formatPassLine(pass);
        }
        written = file.write(platform::crlfText(text)) && file.commit();
    }
    if (!written) {
        showError(host, style, console::formatLine("Error, could not open %s file to save pass data", tmpName.c_str()),
                  console::kMessageWaitKey);
        return Fatal{withReason(console::formatLine("%s file could not be opened for write.\n", tmpName.c_str()),
                                file.failure())};
    }
    console::closeBox(host, 0, 7);
    list.skipOnSave = -1;
    console::clearScreen(host, style.backgroundColor);
    return std::nullopt;
}

}  // namespace quorvel::scheduler
