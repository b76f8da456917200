// The qvpredict tool; see predict_tool.h.
#include "qvpredict/predict_tool.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "console/local_zone.h"
#include "orbit/field_text.h"
#include "orbit/pass_search.h"
#include "platform/civil_time.h"
#include "station/kep_loader.h"

namespace quorvel::orbit {

namespace {

// Takes one optional minus and then 1 to 11 digits, so "" and "-" alone are false. The length
// limit matters to parseInstant, which adds up the digits in 64 bits with no overflow test of its
// own: 11 digits reach at most 99999999999, far inside that range, yet they cover all 32-bit
// values.
bool allDigits(std::string_view text)
{
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (text.empty() || text.size() > 11) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The text is matched against a fixed shape first, so the substr offsets further down need no
// checks of their own. calendarSeconds is written before the year is judged, so a caller may use
// it only after a true result.
bool parseIsoInstant(std::string_view text, std::int32_t& calendarSeconds)
{
    // YYYY-MM-DDTHH:MM:SSZ
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        // A 'd' in the shape stands for one digit; the other characters are compared after
        // upper-casing, so "2024-12-02t12:00:00z" is accepted too.
        if (kShape[i] == 'd' ? !digit : std::toupper(static_cast<unsigned char>(text[i])) != kShape[i]) return false;
    }
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0: "2024-12" becomes tm_year 124 and tm_mon
    // 11.
    utc.tm_year = integerValue(text.substr(0, 4)) - 1900;
    utc.tm_mon = integerValue(text.substr(5, 2)) - 1;
    utc.tm_mday = integerValue(text.substr(8, 2));
    utc.tm_hour = integerValue(text.substr(11, 2));
    utc.tm_min = integerValue(text.substr(14, 2));
    utc.tm_sec = integerValue(text.substr(17, 2));
    // Seconds stop at 59, so a leap second written as 23:59:60 is refused.
    if (utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 || utc.tm_min > 59 ||
        utc.tm_sec > 59)
        return false;
    std::int64_t seconds = platform::fromUtcBreakdown(utc);
    calendarSeconds = static_cast<std::int32_t>(seconds);
    return utc.tm_year >= 1 && utc.tm_year < 138;  // 1901 to 2037 fits the 32-bit seconds
}

// Compares indexes rather than names: an entry counts when findKepSet leads from its name to this
// set, by the same lookup that the NAME argument gets in runPredict. If entries with 5 and then 10
// degrees both lead here, 5 applies; a set that no entry leads to gets 0.
int minElevationFor(const KepTable& table, int index, const PredictSettings& settings)
{
    for (const auto& [name, minElevation] : settings.minElevations)
        if (findKepSet(table, name) == index) return minElevation;
    return 0;
}

// The tool prints the passes from the list once the search is done: no
// progress to show, no key ends it, and its clock stands at the start.
class QuietSearch final : public PassSearchObserver {
public:
    explicit QuietSearch(std::int32_t start) : start_(start) {}
    void aosSampled(const AosSampled&) override {}
    void crossingMissed(const MissedCrossing&) override {}
    void passListed(const ListedPass&) override {}
    bool keyPressed() override { return false; }
    std::int32_t now() override { return start_; }

private:
    std::int32_t start_;
};

// The index is used unchecked, so the caller must have found the set and passed it through
// orbitUsable, as runPredict does. Output starts after the search has returned, in the order in
// which the search stored the passes.
int printPasses(const KepTable& table, int index, const PredictSettings& settings, std::int32_t start, std::int32_t end,
                bool asTable, std::FILE* out)
{
    PassSearchSettings search;
    search.site = settings.site;
    search.minKepTimeStep = settings.minKepTimeStep;
    search.aoslosAccuracy = settings.aoslosAccuracy;
    search.horizonMask = settings.horizonMask;
    CollectedPasses found;  // the tool watches no current pass
    // The search looks the set up by name; the set the tool found is the first of that name.
    SearchedSatellite satellite{table.sets[static_cast<std::size_t>(index)].name,
                                minElevationFor(table, index, settings)};
    console::LocalZone zone;
    QuietSearch quiet(start);
    searchPasses({table, search, zone}, satellite, start, end, found, quiet);
    if (asTable) std::fputs(kPassTableHeading, out);
    for (const FoundPass& p : found.passes) {
        // The plain row carries raw calendar seconds for other programs to read; passTableRow
        // turns the same four values into date-times and a duration.
        if (asTable)
            std::fprintf(out, "%s\n", passTableRow(p).c_str());
        else
            std::fprintf(out, "%d %d %d %d\n", p.aos, p.los, p.maxTime, p.maxElevation);
    }
    return 0;
}

}  // namespace

void fail(std::FILE* err, const std::string& message) { std::fprintf(err, "qvpredict: %s\n", message.c_str()); }

// Options may stand anywhere among the words, and what remains keeps its order. args is replaced
// only at the end, so after an error it still holds the full command line.
std::string takeOptions(std::vector<std::string>& args, PredictOptions& options)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--table") {
            options.table = true;
        } else if (args[i] == "--downlink") {
            if (i + 1 == args.size()) return "--downlink needs a frequency in Hz";
            const std::string& value = args[++i];
            char* end = nullptr;
            options.downlinkHz = std::strtod(value.c_str(), &end);
            // An unmoved end means no number at all, and a character left at end means trailing
            // text, as in "137MHz". Writing the test as !(x > 0) refuses NaN along with zero and
            // negatives, and the upper limit refuses infinity. "137.1e6" passes as 137100000.
            if (end == value.c_str() || *end != '\0' || !(options.downlinkHz > 0) || options.downlinkHz > 1e12)
                return "bad frequency " + value + " for --downlink (Hz)";
        } else if (args[i].starts_with("--")) {
            // Only a double dash marks an option, so a negative time such as -86400 falls through
            // to the words.
            return "unknown option " + args[i];
        } else {
            words.push_back(args[i]);
        }
    }
    args = std::move(words);
    return "";
}

std::string dateTime(std::int32_t time, bool local)
{
    std::tm parts = local ? platform::localBreakdown(time) : platform::utcBreakdown(time);
    // A 32-bit time has a four-digit year, so the text is 19 characters and its terminator, well
    // within the buffer. The table headings count on that fixed width.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

namespace {

// The columns follow the field widths in stateRow: two 19-character date-times, then numbers
// right-aligned under their titles. A width changed in one place must be changed in the other.
const char* const kStateHeading =
    "UTC                 Local                azimuth elevation     range  range rate  latitude longitude  altitude"
    "       doppler phase\n"
    "                                             deg       deg        km        km/s       deg       deg        km"
    "            Hz\n";

std::string stateRow(std::int32_t time, const SatState& s)
{
    char text[256];
    // The same values as stateLine in the same order, but rounded for reading and with the time
    // given twice, UTC first and then local. Adding 0.0 to the Doppler shift again keeps a
    // negative zero from printing as -0.0.
    std::snprintf(text, sizeof text, "%s %s %8.2f %9.2f %9.1f %11.4f %9.3f %9.3f %9.1f %13.1f %5d",
                  dateTime(time, false).c_str(), dateTime(time, true).c_str(), s.azimuth, s.elevation, s.range,
                  s.rangeRate, s.subLatitude, s.subLongitude, s.altitude, s.doppler + 0.0, s.phase);
    return text;
}

}  // namespace

// The schedule command inserts its own column titles before the first line end, so the text must
// contain one: without it the insert position would be out of range and throw.
const char* const kPassTableHeading =
    "AOS UTC             AOS local           LOS UTC             highest UTC         elevation duration\n"
    "                                                                                      deg    min:s\n";

std::string passTableRow(const FoundPass& p)
{
    char text[160];
    std::int32_t length = p.los - p.aos;
    // Minutes are not carried into hours: a length of 754 seconds prints as 12:34, and 3725
    // seconds as 62:05.
    std::snprintf(text, sizeof text, "%s %s %s %s %9d %5d:%02d", dateTime(p.aos, false).c_str(),
                  dateTime(p.aos, true).c_str(), dateTime(p.los, false).c_str(), dateTime(p.maxTime, false).c_str(),
                  p.maxElevation, length / 60, length % 60);
    return text;
}

const platform::ProgramAbout kPredictAbout{
    "qvpredict",
    "Usage: qvpredict [--table] [--downlink HZ] state FILE NAME TIME...\n"
    "       qvpredict [--table] [--downlink HZ] passes FILE NAME START END\n"
    "       qvpredict [--table] schedule STATION_DIR [START] [HOURS]\n",
    R"(Satellite states and passes through Quorvel's own orbit code, run in a station
folder: the site from quorvel.cfg there (else built-in defaults), the satellites'
minimum elevations from quorvel.pri. FILE is an element file (a DOS name with
wildcards as in quorvel.cfg, or a host path); NAME a satellite's name in it; a
TIME is calendar seconds or YYYY-MM-DDTHH:MM:SSZ.
  state   one line a TIME: time azimuth elevation range rangeRate subLatitude
          subLongitude altitude doppler phase (degrees, km, km/s)
  passes  one line a pass between START and END: aos los maxTime maxElevation
          (calendar seconds, degrees)
  schedule  the pass list Quorvel generates at start-up for the station in
          STATION_DIR from an empty pass file (priorities, run windows and
          abort times applied), from START (default now) over HOURS (default
          its kepSearchHours); one line a pass: aos los maxTime maxElevation
          name priority abortTime (-1 for none). It changes no file: it runs
          on a private copy of the folder, whose C: it is.
  --table       a heading, UTC and local date-times and units, for reading
  --downlink HZ the doppler column for that frequency (else the set's beacon, or 0)
Exit code 0; 1 when the file, satellite, station or passes are missing; 2 on a
wrong use.
Environment:
  TZ                    the station's local time zone
  QUORVEL_DRIVE_<X>     the host folder of drive X:
  QUORVEL_START         the program clock's start instant (schedule's default START)
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
)"};

// Plain digits are tried first; an ISO instant has dashes inside and so cannot be mistaken for
// them. A number outside 32 bits is refused here and not tried as a date: 2147483648 fails, while
// -2147483648 is still accepted because the sign is applied before the range test.
bool parseInstant(std::string_view text, std::int32_t& calendarSeconds)
{
    if (allDigits(text)) {
        std::int64_t value = 0;
        bool negative = text[0] == '-';
        for (char c : text.substr(negative ? 1 : 0)) value = value * 10 + (c - '0');
        if (negative) value = -value;
        if (value < INT32_MIN || value > INT32_MAX) return false;
        calendarSeconds = static_cast<std::int32_t>(value);
        return true;
    }
    return parseIsoInstant(text, calendarSeconds);
}

std::string stateLine(std::int32_t time, const SatState& s)
{
    // Adding 0.0 prints a zero Doppler shift (the negated product 0 x rate) as 0, not -0.
    char text[256];
    // Single blanks and six decimals, with no padding, let a reader split the line at blanks into
    // ten fields.
    std::snprintf(text, sizeof text, "%d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %d", time, s.azimuth, s.elevation,
                  s.range, s.rangeRate, s.subLatitude, s.subLongitude, s.altitude, s.doppler + 0.0, s.phase);
    return text;
}

int runPredict(std::vector<std::string> args, const PredictSettings& settings, std::FILE* out, std::FILE* err)
{
    PredictOptions options;
    // The options go first, since the tests below rely on fixed positions: command, FILE, NAME,
    // then the times. All wrong uses are settled before a file is opened, so exit code 2 takes
    // precedence over 1.
    if (std::string wrong = takeOptions(args, options); !wrong.empty())
        return platform::wrongUse(kPredictAbout, wrong, err);
    bool state = !args.empty() && args[0] == "state";
    bool passes = !args.empty() && args[0] == "passes";
    if (!state && !passes)
        return platform::wrongUse(kPredictAbout, args.empty() ? "no command" : "unknown command " + args[0], err);
    // The counts include the command word. They guarantee at least one time for state and exactly
    // two for passes, which the times[0] and times[1] further down depend on.
    if ((state && args.size() < 4) || (passes && args.size() != 5))
        return platform::wrongUse(kPredictAbout, "wrong number of arguments for " + args[0], err);
    const std::string& fileName = args[1];
    const std::string& name = args[2];
    std::vector<std::int32_t> times;
    for (std::size_t i = 3; i < args.size(); ++i) {
        std::int32_t t = 0;
        if (!parseInstant(args[i], t)) {
            return platform::wrongUse(kPredictAbout,
                                      "bad time " + args[i] + " (calendar seconds or YYYY-MM-DDTHH:MM:SSZ)", err);
        }
        times.push_back(t);
    }

    KepTable table;
    KepSettings kepSettings{fileName, settings.twoLineKeps, settings.displaySatelliteCaps};
    if (loadKepSets(table, kepSettings, false) == KepLoadResult::NoKepSets) {
        // currentKepFile tells the two failures apart: still empty, no file matched the name;
        // filled, a file was found but gave no sets. The message then names the actual file, not
        // the wildcard typed.
        fail(err, table.currentKepFile.empty() ? "no element file " + fileName
                                               : "no element sets in " + table.currentKepFile);
        return 1;
    }
    int index = findKepSet(table, name);
    if (index < 0) {
        fail(err, "satellite " + name + " not in " + table.currentKepFile);
        return 1;
    }
    const KepSet& set = table.sets[static_cast<std::size_t>(index)];
    // Tested before either command goes on, so neither the pass search nor SatelliteOrbit is given
    // a set the model cannot follow.
    if (!orbitUsable(set)) {
        fail(err, "no orbit for " + set.name + " in " + table.currentKepFile);
        return 1;
    }
    if (passes) return printPasses(table, index, settings, times[0], times[1], options.table, out);
    // One orbit object serves all the times, which are handled in the order given and need not be
    // ascending.
    SatelliteOrbit orbit(set, settings.site);
    if (options.table) std::fputs(kStateHeading, out);
    for (std::int32_t t : times) {
        SatState s = orbit.stateAt(console::dayNumberAt(t));
        // Without --downlink the shift that stateAt worked out stays in place.
        if (options.downlinkHz > 0) s.doppler = dopplerShift(options.downlinkHz, s.rangeRate);
        // The finite test comes first, so infinities and NaN never reach the number formats. Such
        // a time still gets its line, which keeps one output line for each TIME, and the exit code
        // stays 0.
        std::string line = !stateFinite(s) ? (options.table ? dateTime(t, false) : std::to_string(t)) + " no orbit"
                           : options.table ? stateRow(t, s)
                                           : stateLine(t, s);
        std::fprintf(out, "%s\n", line.c_str());
    }
    return 0;
}

}  // namespace quorvel::orbit
