// The monitor's reading of the priority file; see monitor_satellites.h.
#include "newmail/monitor_satellites.h"

#include <cctype>
#include <cstdio>

#include "platform/files.h"

namespace quorvel::newmail {

namespace {

constexpr std::string_view kFieldSeparators = "\t ,";
constexpr std::string_view kAfterQuotedName = "\t ,\"";
constexpr std::string_view kRunTimeSeparators = "\t ,-";  // 0000-2359 gives both run times

// The next token from pos on, separators skipped before it; pos moves past
// the separator that ends it. Empty when the line has no more tokens.
std::string_view nextToken(std::string_view line, std::size_t& pos, std::string_view separators)
{
    std::size_t start = line.find_first_not_of(separators, pos);
    if (start == std::string_view::npos) {
        pos = line.size();
        return {};
    }
    std::size_t end = line.find_first_of(separators, start);
    if (end == std::string_view::npos) end = line.size();
    pos = end < line.size() ? end + 1 : end;
    return line.substr(start, end - start);
}

std::string smallLetters(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool parseMonitorSatellite(std::string_view line, MonitorSatellite& out)
{
    if (line.empty() || line[0] == ';') return false;
    std::size_t pos = 0;
    std::string_view name;
    std::string_view firstFieldSeparators = kFieldSeparators;
    if (line[0] == '"') {
        std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return false;
        name = line.substr(1, close - 1);
        pos = close + 1;
        firstFieldSeparators = kAfterQuotedName;
    } else {
        name = nextToken(line, pos, kFieldSeparators);
    }
    if (name.empty()) return false;
    if (name.size() > kSatelliteNameWidth) name = name.substr(name.size() - kSatelliteNameWidth);

    // Priority, runs, program kind and minimum elevation, then the two run times: not used here.
    nextToken(line, pos, firstFieldSeparators);
    for (int field = 0; field < 3; ++field) nextToken(line, pos, kFieldSeparators);
    for (int field = 0; field < 2; ++field) nextToken(line, pos, kRunTimeSeparators);

    out.name = smallLetters(name);
    out.directory = std::string(nextToken(line, pos, kFieldSeparators).substr(0, kDirectoryWidth));
    return true;
}

std::vector<MonitorSatellite> readMonitorSatellites(std::string_view priorityFile)
{
    std::vector<MonitorSatellite> satellites;
    std::FILE* file = platform::openFile(priorityFile, "r");
    if (!file) return satellites;
    std::string line;
    while (satellites.size() < kMaxMonitorSatellites && platform::readLine(file, line, kPriorityLineLength)) {
        MonitorSatellite satellite;
        if (parseMonitorSatellite(line, satellite)) satellites.push_back(std::move(satellite));
    }
    std::fclose(file);
    return satellites;
}

}  // namespace quorvel::newmail
