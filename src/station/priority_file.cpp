// Reading quorvel.pri; see priority_file.h.
#include "station/priority_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/notices.h"
#include "console/time_text.h"
#include "platform/files.h"
#include "station/pass_time.h"
#include "station/station_names.h"
#include "station/text_fields.h"
#include "text/line_tokens.h"

namespace quorvel::scheduler {

namespace {

// The comma and hyphen let a window written as 0800-1730 come apart into its two times.
constexpr std::string_view kTimeSeparators = " \t,-";

std::string convertedName(std::string_view name, int displaySatelliteCaps)
{
    // The tail of a long name is kept, not its head: a name of 25 characters loses its first five.
    std::string kept(name.size() > kSatNameLength ? name.substr(name.size() - kSatNameLength) : name);
    // The casts to unsigned char are needed because toupper and tolower are undefined for negative
    // char values, which letters beyond ASCII can have.
    for (char& c : kept)
        c = static_cast<char>(displaySatelliteCaps ? std::toupper(static_cast<unsigned char>(c))
                                                   : std::tolower(static_cast<unsigned char>(c)));
    return kept;
}

void copyPriorityToPasses(const SatellitePriority& entry, PassList& list)
{
    // The satellite name is shortened the way findPrioritySatellite does it, so both find the same
    // passes for an entry. Passes of other satellites keep the priority they had.
    std::string passName = shortPassName(entry.satName, kPassNameLength);
    for (PassRecord& pass : list.passes)
        if (equalIgnoringCase(passNameToken(pass.name), passName)) pass.priority = entry.priority;
}

}  // namespace

std::string priorityFileName(char suffix) { return suffixedName("quorvel", suffix, ".pri"); }

std::optional<SatellitePriority> parsePriorityLine(std::string_view line, int displaySatelliteCaps, int maximumRuns)
{
    if (line.empty() || line[0] == ';') return std::nullopt;
    Tokens tokens{line};
    auto leading = readLeadingName(tokens);
    if (!leading) return std::nullopt;

    // Each call of next takes the following field off the line, so the order of these statements
    // is the field order of the file and must not change. The separators for the priority come
    // from readLeadingName, as they depend on how the name was written.
    SatellitePriority entry;
    entry.satName = convertedName(leading->name, displaySatelliteCaps);
    // Only the low eight bits are kept, here and for maxRuns: 300 is stored as 44, and 256 as 0,
    // which means that the passes are not run.
    entry.priority = static_cast<std::uint8_t>(leadingNumber(tokens.next(leading->nextSeparators)) & 0xFF);
    entry.maxRuns = static_cast<std::uint8_t>(leadingNumber(tokens.next(kFieldSeparators)) & 0xFF);
    entry.programKind = static_cast<std::int16_t>(leadingNumber(tokens.next(kFieldSeparators)));
    entry.minElevation = static_cast<std::int16_t>(leadingNumber(tokens.next(kFieldSeparators)));
    entry.runStart = static_cast<std::int16_t>(console::parseHourMinute(tokens.next(kTimeSeparators)));
    entry.runEnd = static_cast<std::int16_t>(console::parseHourMinute(tokens.next(kTimeSeparators)));
    // The rest of the line is taken whole instead of as a token, so a directory may contain
    // blanks.
    entry.directory = std::string(tokens.rest().substr(0, kDirectoryLength));
    // This test comes after the masking, so a written 256 takes the default just like a 0 or an
    // absent field. The default is itself narrowed to eight bits.
    if (entry.maxRuns == 0) entry.maxRuns = static_cast<std::uint8_t>(maximumRuns);
    return entry;
}

int loadPriorityFile(platform::Host& host, const console::ConsoleStyle& style, PriorityTable& table, PassList& list,
                     int displaySatelliteCaps, int maximumRuns, char suffix)
{
    // The table is emptied before the file is opened, so a missing file leaves no entries from an
    // earlier load behind.
    table = PriorityTable{};
    platform::OpenFile file(priorityFileName(suffix), "rb");
    if (!file) return 0;
    std::string line;
    // The count is tested first, so no further line is read once the table is full. Comments and
    // unreadable lines do not use up places.
    while (table.count() < kMaxPrioritySatellites && readTextLine(file.get(), line)) {
        auto entry = parsePriorityLine(line, displaySatelliteCaps, maximumRuns);
        if (!entry) continue;
        if (entry->priority > 0) ++table.nonZeroCount;
        // This is only a warning: the entry still goes into the table and takes one of its places.
        if (entry->runStart == 0 && entry->runEnd == 0)
            showError(host, style,
                      console::formatLine("Warning, %s will not run, the Run Times in QUORVEL.PRI\r\n"
                                          "are zero for this satellite!!!",
                                          entry->satName.c_str()),
                      console::kMessageTimed);
        // The priority must be copied before the push_back below, which moves the entry's strings
        // away.
        if (!list.hasHeader) copyPriorityToPasses(*entry, list);
        table.entries.push_back(std::move(*entry));
    }
    return table.count();
}

// The search runs in file order, so when two entries shorten to the same pass name the earlier one
// is returned.
int findPrioritySatellite(const PriorityTable& table, std::string_view passName)
{
    std::string_view token = passNameToken(passName).substr(0, kPassNameLength);
    for (int i = 0; i < table.count(); ++i) {
        const std::string& satName = table.at(i).satName;
        // A pass name is as long as its satellite's name up to kPassNameLength:
        // others are passed over without building their pass names.
        if (std::min(satName.size(), kPassNameLength) != token.size()) continue;
        if (equalIgnoringCase(token, shortPassName(satName, kPassNameLength))) return i;
    }
    return -1;
}

int satelliteMinElevation(const PriorityTable& table, std::string_view passName)
{
    int index = findPrioritySatellite(table, passName);
    // An unknown satellite gets a bar of 0, which leaves startElevationMin to decide in
    // nextRunnablePass; withinRunTimes, in contrast, refuses such a satellite.
    return index < 0 ? 0 : table.at(index).minElevation;
}

bool withinRunTimes(const PriorityTable& table, const PassRecord& pass, std::int32_t time)
{
    int index = findPrioritySatellite(table, pass.name);
    if (index < 0) return false;
    const SatellitePriority& entry = table.at(index);
    int minute = localMinuteOfDay(time);
    // Both ends count as whole minutes: a window of 480 to 1050 still holds at 17:30:59. A start
    // later than the end, such as 1320 to 120, matches no minute.
    return entry.runStart <= minute && minute <= entry.runEnd;
}

}  // namespace quorvel::scheduler
