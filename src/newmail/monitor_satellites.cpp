// The monitor's reading of the priority file; see monitor_satellites.h.
#include "newmail/monitor_satellites.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "text/case_blind.h"
#include "text/line_tokens.h"

namespace quorvel::newmail {

namespace {

// Turns the priority file into a list of satellite names and directories, taking each line's
// fields strictly from left to right through one token reader.
constexpr std::string_view kRunTimeSeparators = "\t ,-";  // 0000-2359 gives both run times

}  // namespace

bool parseMonitorSatellite(std::string_view line, MonitorSatellite& out)
{
    if (line.empty() || line[0] == ';') return false;
    scheduler::Tokens tokens{line};
    std::optional<scheduler::LeadingName> leading = scheduler::readLeadingName(tokens);
    if (!leading) return false;
    std::string_view name = leading->name;
    // A name that is too long loses its front, not its end.
    if (name.size() > kSatelliteNameWidth) name = name.substr(name.size() - kSatelliteNameWidth);

    // Priority, runs, program kind and minimum elevation, then the two run times: not used here.
    tokens.next(leading->nextSeparators);
    // Skipped fields must still be read, since each call moves on one token: one above, three here
    // and two run times make six, so the seventh after the name is the directory.
    for (int field = 0; field < 3; ++field) tokens.next(scheduler::kFieldSeparators);
    for (int field = 0; field < 2; ++field) tokens.next(kRunTimeSeparators);

    // The output is first touched here, so a rejected line leaves it unchanged.
    out.name = text::lowerCase(name);
    out.directory = std::string(tokens.next(scheduler::kFieldSeparators).substr(0, kDirectoryWidth));
    return true;
}

std::vector<MonitorSatellite> readMonitorSatellites(std::string_view priorityFile)
{
    std::vector<MonitorSatellite> satellites;
    std::FILE* file = platform::openFile(priorityFile, "r");
    if (!file) return satellites;
    std::string line;
    // The count is tested before reading, and rejected lines do not use up the limit.
    while (satellites.size() < kMaxMonitorSatellites && platform::readLine(file, line, kPriorityLineLength)) {
        MonitorSatellite satellite;
        if (parseMonitorSatellite(line, satellite)) satellites.push_back(std::move(satellite));
    }
    std::fclose(file);
    return satellites;
}

}  // namespace quorvel::newmail
