// Verbose element files; see verbose_file.h.
#include "orbit/verbose_file.h"

#include <cctype>
#include <string>

#include "orbit/field_text.h"

namespace quorvel::orbit {

namespace {

using FieldSetter = void (*)(KepSet&, std::string_view word);

struct Keyword {
    std::string_view text;  // upper case, compared with the start of the upper-cased line
    // The setters capture nothing, which is what lets the lambdas in the table convert to this
    // plain function pointer.
    FieldSetter store;
};

// The first match wins, but the order is free because no text here is the start of another. A new
// keyword must be in upper case and keep that so.
const Keyword kKeywords[] = {
    {"CATALOG NUMBER:",
     [](KepSet& s, std::string_view w) { s.catalogNumber = std::string(w.substr(0, kMaxCatalogLength)); }},
    {"EPOCH TIME:", [](KepSet& s, std::string_view w) { s.epoch = decimalValue(w); }},
    {"INCLINATION:", [](KepSet& s, std::string_view w) { s.inclination = decimalValue(w); }},
    {"RA OF NODE:", [](KepSet& s, std::string_view w) { s.raan = decimalValue(w); }},
    {"ECCENTRICITY:", [](KepSet& s, std::string_view w) { s.eccentricity = decimalValue(w); }},
    {"ARG OF PERIGEE:", [](KepSet& s, std::string_view w) { s.argPerigee = decimalValue(w); }},
    {"MEAN ANOMALY:", [](KepSet& s, std::string_view w) { s.meanAnomaly = decimalValue(w); }},
    {"MEAN MOTION:", [](KepSet& s, std::string_view w) { s.meanMotion = decimalValue(w); }},
    {"DECAY RATE:", [](KepSet& s, std::string_view w) { s.decayRate = decimalValue(w); }},
    {"EPOCH REV:", [](KepSet& s, std::string_view w) { s.epochRev = integerValue(w); }},
    {"BEACON:", [](KepSet& s, std::string_view w) { s.beaconMHz = decimalValue(w); }},
    {"CHECKSUM:", [](KepSet& s, std::string_view w) { s.checksum = integerValue(w); }},
    {"SEMI MAJOR AXIS:", [](KepSet& s, std::string_view w) { s.semiMajorAxis = decimalValue(w); }},
};

constexpr std::string_view kSatelliteKeyword = "SATELLITE:";

std::string upperCase(std::string line)
{
    // toupper is undefined for negative values, which a plain char above 127 may be; hence the
    // cast to unsigned char.
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return line;
}

// The entry a "Satellite:" line (upper-cased) starts; nullptr past the limit,
// where a set is ignored whole so that its fields never land in the last set
// taken.
KepSet* startSet(KepTable& table, int& count, std::string_view text, int displaySatelliteCaps)
{
    if (count >= kMaxKepSets) return nullptr;
    // The entry is not cleared here: only the name and displayMode are set, and the other fields
    // wait for their own lines.
    KepSet& set = table.sets[static_cast<std::size_t>(count++)];
    // The text is already in upper case, so the spelling used in the file is gone before
    // applyNameCase sees the name. The caller has matched the keyword, so the substr start is
    // within the text.
    set.name = std::string(firstWord(text.substr(kSatelliteKeyword.size())).substr(0, kMaxKepNameLength));
    applyNameCase(set.name, displaySatelliteCaps);
    set.displayMode = 0;  // keporder.txt sets it after the reading
    return &set;
}

void storeField(KepSet& set, std::string_view text)
{
    // The keyword must stand at the very start of the line; an indented one matches nothing and
    // the line is ignored.
    for (const Keyword& keyword : kKeywords)
        if (text.starts_with(keyword.text)) {
            // Only the first word is passed on, so for "INCLINATION: 57.4 DEG" the setter gets
            // "57.4" without the unit.
            keyword.store(set, firstWord(text.substr(keyword.text.size())));
            return;
        }
}

}  // namespace

int readVerboseSets(KepTable& table, TextLines& lines, int displaySatelliteCaps)
{
    int count = 0;
    // It becomes null again when startSet refuses a set past the limit, and field lines are then
    // skipped up to the end.
    KepSet* current = nullptr;  // none before the first "Satellite:" line
    std::string line;
    while (lines.next(line, kVerboseLineLength)) {
        std::string upper = upperCase(line);
        // A view into upper, valid for this pass of the loop alone; whatever a set keeps must be
        // copied out of it, as the name and catalog number are.
        std::string_view text = upper;
        if (text.starts_with(kSatelliteKeyword))
            current = startSet(table, count, text, displaySatelliteCaps);
        else if (current)
            storeField(*current, text);
    }
    table.count = count;
    return count;
}

}  // namespace quorvel::orbit
