// The satellite order file; see kep_order.h.
#include "station/kep_order.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "orbit/field_text.h"
#include "platform/files.h"

namespace quorvel::orbit {

namespace {

// Reads the satellite order file and rearranges the loaded table by it, or writes the table's
// present order out as such a file. When applying, each line is parsed into a name and a number,
// then matched against the sets not yet placed. Both directions share the quoting rule, so a
// written name that holds a blank reads back whole.
constexpr std::size_t kMaxQuotedName = 80;

bool namesSet(const KepOrderLine& line, const KepSet& set)
{
    return !line.comment && startsWithIgnoringCase(line.name, set.name);
}

}  // namespace

KepOrderLine parseKepOrderLine(std::string_view line)
{
    KepOrderLine result;
    if (!line.empty() && line[0] == ';') {
        result.comment = true;
        return result;
    }
    std::size_t open = line.find('"');
    if (open != std::string_view::npos) {
        std::size_t close = line.find('"', open + 1);
        // Without a closing quote the name runs to the end of the line.
        std::size_t end = close == std::string_view::npos ? line.size() : close;
        // For "RS 10" 2 the quotes stand at 0 and 6, so five characters are taken.
        result.name = std::string(line.substr(open + 1, std::min(end - open - 1, kMaxQuotedName)));
        if (close != std::string_view::npos) result.number = integerValue(line.substr(close + 1));
        return result;
    }
    // The trailing number may stay in the name, because matching only asks that this text begin
    // with the set's name.
    result.name = std::string(line);
    std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos) result.number = integerValue(line.substr(blank + 1));
    return result;
}

void applyKepOrder(KepTable& table, std::string_view fileName)
{
    std::FILE* file = platform::openFile(fileName, "rb");
    if (!file) return;
    int p = 0;
    std::string text;
    while (p < table.count && platform::readLine(file, text, kKepOrderLineLength)) {
        KepOrderLine line = parseKepOrderLine(text);
        // Slots below p are already placed; starting at p keeps a repeated line from moving them
        // again.
        for (int j = p; j < table.count; ++j) {
            if (!namesSet(line, table.sets[static_cast<std::size_t>(j)])) continue;
            // The set displaced from p lands at j, so unnamed sets can change their relative
            // order: A B C with a line for C becomes C B A.
            std::swap(table.sets[static_cast<std::size_t>(p)], table.sets[static_cast<std::size_t>(j)]);
            if (line.number != 0)
                table.sets[static_cast<std::size_t>(p)].displayMode = static_cast<std::uint8_t>(line.number);
            ++p;
            break;
        }
    }
    std::fclose(file);
}

bool writeKepOrder(const KepTable& table, std::string_view fileName)
{
    std::string text;
    for (int i = 0; i < table.count; ++i) {
        const std::string& name = table.sets[static_cast<std::size_t>(i)].name;
        // Unquoted, RS 10 would read back with 10 as its display mode.
        text += name.find(' ') == std::string::npos ? name + "\n" : "\"" + name + "\"\n";
    }
    return platform::replaceFile(fileName, platform::crlfText(text));
}

}  // namespace quorvel::orbit
