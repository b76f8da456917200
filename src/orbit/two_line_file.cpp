// Two-line element files; see two_line_file.h.
#include "orbit/two_line_file.h"

#include <array>
#include <string>

#include "orbit/field_text.h"

namespace quorvel::orbit {

namespace {

using Window = std::array<std::string, 3>;  // oldest (name), line 1, line 2

std::string_view withoutTrailingBlanks(std::string_view line)
{
    std::size_t end = line.find_last_not_of(" \r\n");
    return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

bool holdsSet(const Window& w)
{
    // A blank line passes isNameLine too, so a set can have an empty name. A data line cannot
    // stand in for the name, because it is longer than the limit.
    return isNameLine(w[0]) && !w[1].empty() && w[1][0] == '1' && !w[2].empty() && w[2][0] == '2';
}

// Slides the window until it holds a set; false when the file ends first.
bool findSet(TextLines& lines, Window& w)
{
    for (std::string& line : w) lines.next(line, kTwoLineLength);
    while (!holdsSet(w)) {
        w[0] = std::move(w[1]);
        w[1] = std::move(w[2]);
        if (!lines.next(w[2], kTwoLineLength)) return false;
    }
    return true;
}

KepSet setFromLines(const Window& w, int displaySatelliteCaps)
{
    const std::string& l1 = w[1];
    const std::string& l2 = w[2];
    // Built afresh, so the assignment to the table replaces the whole entry and nothing of an
    // earlier set stays in it.
    KepSet set;
    set.name = std::string(withoutTrailingBlanks(w[0]).substr(0, kMaxKepNameLength));
    applyNameCase(set.name, displaySatelliteCaps);
    set.catalogNumber = std::string(columnText(l1, 3, 7));
    set.epoch = decimalValue(columnText(l1, 19, 32));
    set.decayRate = decimalValue(columnText(l1, 34, 43));
    set.inclination = decimalValue(columnText(l2, 9, 16));
    set.raan = decimalValue(columnText(l2, 18, 25));
    // The column holds only the digits after an implied decimal point: 0006703 reads as 6703 and
    // becomes 0.0006703.
    set.eccentricity = decimalValue(columnText(l2, 27, 33)) * 1e-7;
    set.argPerigee = decimalValue(columnText(l2, 35, 42));
    set.meanAnomaly = decimalValue(columnText(l2, 44, 51));
    set.meanMotion = decimalValue(columnText(l2, 53, 63));
    set.epochRev = integerValue(columnText(l2, 64, 68));
    return set;
}

}  // namespace

bool twoLineChecksumOk(std::string_view line)
{
    // Column 69 is index 68, so a shorter line is refused before that index is read; characters
    // after it are not looked at.
    if (line.size() < 69) return false;
    int sum = 0;
    for (char c : line.substr(0, 68)) {
        // Letters, blanks, points and plus signs count nothing. A sum of 147 must be matched by
        // the character '7'.
        if (c >= '1' && c <= '9')
            sum += c - '0';
        else if (c == '-')
            sum += 1;
    }
    return line[68] == static_cast<char>('0' + sum % 10);
}

bool isNameLine(std::string_view line) { return withoutTrailingBlanks(line).size() <= kMaxNameLineLength; }

int readTwoLineSets(KepTable& table, TextLines& lines, int displaySatelliteCaps)
{
    int count = 0;
    Window window;
    // The limit is tested first, so a full table stops the reading without taking further lines.
    while (count < kMaxKepSets && findSet(lines, window)) {
        // A set with a bad checksum takes no entry: count moves only when both lines pass, and the
        // next good set gets that index.
        if (twoLineChecksumOk(window[1]) && twoLineChecksumOk(window[2]))
            table.sets[static_cast<std::size_t>(count++)] = setFromLines(window, displaySatelliteCaps);
    }
    table.count = count;
    return count;
}

}  // namespace quorvel::orbit
