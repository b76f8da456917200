// Reading PRC_DL1.CSV; see directory_file.h.
#include "newmail/directory_file.h"

#include <array>
#include <cstdio>

#include "platform/files.h"

namespace quorvel::newmail {

namespace {

constexpr std::size_t kFieldsUsed = 7;

// Fields 1 to 7: the first begins after the line's first quote; each ends at
// the next quote-comma and the next begins after the following quote-comma-
// quote. A field without a closing quote-comma runs to the end of the line
// (less a closing quote).
std::array<std::string_view, kFieldsUsed> splitFields(std::string_view line)
{
    std::array<std::string_view, kFieldsUsed> fields{};
    std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) return fields;
    std::size_t start = quote + 1;
    for (std::size_t i = 0; i < kFieldsUsed; ++i) {
        std::size_t end = line.find("\",", start);
        if (end == std::string_view::npos) {
            std::string_view rest = line.substr(start);
            if (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
            fields[i] = rest;
            break;
        }
        fields[i] = line.substr(start, end - start);
        std::size_t next = line.find("\",\"", end);
        if (next == std::string_view::npos) break;
        start = next + 3;
    }
    return fields;
}

std::string cut(std::string_view field, std::size_t width) { return std::string(field.substr(0, width)); }

}  // namespace

DirectoryRecord parseDirectoryLine(std::string_view line)
{
    line = line.substr(0, line.find('\0'));  // text ends at a zero byte, as it did for the DOS tools
    std::array<std::string_view, kFieldsUsed> fields = splitFields(line);
    DirectoryRecord record;
    record.fileNumber = cut(fields[0], kFileNumberWidth);
    record.sender = cut(fields[2], kSenderWidth);
    record.destination = cut(fields[4], kDestinationWidth);
    record.title = cut(fields[6], kTitleWidth);
    return record;
}

void readMatchingRecords(std::string_view dosName, std::string_view callsign, int satellite,
                         std::vector<DirectoryRecord>& records)
{
    std::FILE* file = platform::openFile(dosName, "r");
    if (!file) return;
    std::string line;
    while (records.size() < kMaxDirectoryRecords && platform::readLine(file, line, kDirectoryLineLength) &&
           !line.empty()) {
        DirectoryRecord record = parseDirectoryLine(line);
        if (record.destination.find(callsign) == std::string::npos) continue;
        record.satellite = satellite;
        records.push_back(std::move(record));
    }
    std::fclose(file);
}

}  // namespace quorvel::newmail
