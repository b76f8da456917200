// Checking downloaded element files; see element_update.h.
#include "station/element_update.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "orbit/day_number.h"
#include "orbit/field_text.h"
#include "orbit/orbit_model.h"
#include "orbit/two_line_file.h"
#include "orbit/verbose_file.h"
#include "platform/files.h"
#include "station/element_age.h"
#include "text/case_blind.h"

namespace quorvel::orbit {

namespace {

// Lines handed to a reader from memory.
class ListedLines final : public TextLines {
public:
    // Keeps a reference, so the vector must outlive this object and stay unchanged while a reader
    // pulls lines.
    explicit ListedLines(const std::vector<std::string>& lines) : lines_(lines) {}
    bool next(std::string& line, std::size_t maxLength) override
    {
        line.clear();  // as a file's reader leaves it at the end
        if (at_ == lines_.size()) return false;
        // The rest of a line longer than maxLength is dropped, not handed out as the next line.
        line = lines_[at_++].substr(0, maxLength);
        return true;
    }

private:
    const std::vector<std::string>& lines_;
    std::size_t at_ = 0;
};

// Cuts at LF and drops one CR before it, so both kinds of line end give the same lines. Blank
// lines are kept, so that an index plus one is the line number in the text. A final line end adds
// no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> textLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // The test for npos ends the loop after a last line without LF; npos + 1 wraps to 0 and
        // would start the text over.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// The result is a view into the argument's characters and lives no longer than they do.
std::string_view trimmed(std::string_view line)
{
    std::size_t from = line.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return line.substr(from, line.find_last_not_of(" \t\r") - from + 1);
}

std::string lineError(std::size_t line, std::string_view what)
{
    return "not an element file: line " + std::to_string(line) + " " + std::string(what);
}

// A web server's page where the file should be (an error page with a 200).
std::optional<std::size_t> htmlLine(const std::vector<std::string>& lines)
{
    // Looks at every line, not just the first, since a page may begin with blank lines or other
    // markup. The result counts from 1, as the messages do.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = trimmed(lines[i]);
        if (text::startsWithIgnoringCase(line, "<!doctype") || text::startsWithIgnoringCase(line, "<html") ||
            text::startsWithIgnoringCase(line, "<head") || text::startsWithIgnoringCase(line, "<body"))
            return i + 1;
    }
    return std::nullopt;
}

// Uses the name as the reader took it, so a set must have been read before it is labelled.
std::string setLabel(const DownloadedSet& s) { return s.set.name + " (line " + std::to_string(s.firstLine) + ")"; }

// The two-line form: a name line, line 1 and line 2 per set. Text around
// the sets (a bulletin's heading and closing words, blank lines) is passed
// over, as the reader slides past it; a data line outside a set is a set cut
// short or broken.
class TwoLineSplitter {
public:
    TwoLineSplitter(const std::vector<std::string>& lines, int caps) : lines_(lines), caps_(caps) {}

    // A set moves the position on by three lines, anything else by one, so text of any length may
    // stand between sets. With a heading, a blank line and one set, positions 0 and 1 are passed
    // over, the set is taken at 2 and the loop ends at 5. The first error stops it.
    SplitSets run()
    {
        SplitSets out;
        for (std::size_t i = 0; i < lines_.size() && out.error.empty();) {
            if (startsSet(i)) {
                out.error = takeSet(i, out.sets);
                i += 3;
            } else {
                out.error = textLineError(i);
                ++i;
            }
        }
        if (out.error.empty() && out.sets.empty()) out.error = "not an element file: it holds no element set";
        return out;
    }

private:
    static bool isDataLine(std::string_view line)
    {
        // Leading blanks are ignored, so an indented data line counts. The blank after the digit
        // is required, which leaves a satellite name such as "1ABC" a name.
        std::string_view start = trimmed(line);
        return start.starts_with("1 ") || start.starts_with("2 ");
    }

    // Lines at+1 and at+2 begin as a set's line 1 and line 2 do, after a
    // line that is none of a set's data lines.
    bool startsSet(std::size_t at) const
    {
        // Looks at first characters only, less strictly than dataLineError, so that a damaged set
        // still reaches takeSet and gets an exact message. The size test comes first because it
        // guards both later indexes.
        return at + 2 < lines_.size() && !isDataLine(lines_[at]) && lines_[at + 1].starts_with('1') &&
               lines_[at + 2].starts_with('2');
    }

    // "" for a line of text the reader passes over.
    std::string textLineError(std::size_t at) const
    {
        if (lines_[at].size() > kTwoLineLength) return lineError(at + 1, "is longer than any line of an element file");
        if (!isDataLine(lines_[at])) return "";
        bool last = true;
        for (std::size_t next = at + 1; next < lines_.size(); ++next)
            if (!trimmed(lines_[next]).empty()) last = false;
        if (last) return "truncated: the file ends inside a set, after line " + std::to_string(at + 1);
        return lineError(at + 1, "is a data line outside a set");
    }

    // "" when lines[at..at+2] are a set our reader takes.
    std::string takeSet(std::size_t at, std::vector<DownloadedSet>& sets)
    {
        DownloadedSet s;
        s.firstLine = at + 1;
        std::string_view name = trimmed(lines_[at]);
        if (lines_[at].size() > kTwoLineLength) return lineError(at + 1, "is longer than a name line");
        if (name.empty()) return lineError(at + 1, "names no satellite");
        s.fullName = std::string(name);
        s.nameTaken = isNameLine(lines_[at]);
        // A name the reader would refuse is replaced by its trimmed start, so that the orbit data
        // can still be read and checked. nameTaken remembers this, and prepareElementFile then
        // rewrites the file.
        s.lines.emplace_back(s.nameTaken ? lines_[at] : std::string(name.substr(0, kMaxNameLineLength)));
        for (char number : {'1', '2'}) {
            std::size_t line = at + static_cast<std::size_t>(number - '0');  // startsSet saw it
            std::string error = dataLineError(line, number);
            if (!error.empty()) return error;
            s.lines.push_back(lines_[line]);
        }
        KepTable table;
        ListedLines listed(s.lines);
        // The set is read alone into a fresh table, so neither its neighbours nor the table's
        // limit can affect the result.
        if (readTwoLineSets(table, listed, caps_) != 1)
            return lineError(at + 1, "does not start a set our reader takes");
        s.set = table.sets[0];
        sets.push_back(std::move(s));
        return "";
    }

    std::string dataLineError(std::size_t line, char number) const
    {
        const std::string& text = lines_[line];
        bool last = line + 1 == lines_.size();
        std::string which = std::string("line ") + number + " of a set";
        // A lone digit passes this test and is reported below as too short, or as cut short on the
        // file's last line.
        if (text.empty() || text[0] != number || (text.size() > 1 && text[1] != ' '))
            return last ? "truncated: the file ends inside the set before line " + std::to_string(line + 1)
                        : lineError(line + 1, "is not " + which);
        // The checksum stands in column 69, so the length must be known before twoLineChecksumOk
        // is asked.
        if (text.size() < 69)
            return last ? "truncated: line " + std::to_string(line + 1) + " is cut short"
                        : lineError(line + 1, "is too short for " + which);
        if (text.size() > kTwoLineLength) return lineError(line + 1, "is too long for " + which);
        if (!twoLineChecksumOk(text)) return lineError(line + 1, "fails its checksum");
        return "";
    }

    const std::vector<std::string>& lines_;
    int caps_;
};

// Marks a field the reader has not written. Zero could not, being a valid inclination or mean
// anomaly. Test for it with isnan, as NaN is unequal even to itself.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

struct RequiredField {
    double KepSet::*field;
    const char* label;
};

// Used both to mark the fields before reading and to check them afterwards. The order decides
// which of several missing fields is named.
const RequiredField kVerboseRequired[] = {
    {&KepSet::epoch, "epoch time"},          {&KepSet::inclination, "inclination"},
    {&KepSet::raan, "RA of node"},           {&KepSet::eccentricity, "eccentricity"},
    {&KepSet::argPerigee, "arg of perigee"}, {&KepSet::meanAnomaly, "mean anomaly"},
    {&KepSet::meanMotion, "mean motion"},
};

constexpr std::string_view kSatelliteKeyword = "Satellite:";

// The verbose form: a "Satellite:" line and its keyword lines; anything
// before the first set is ignored, as the reader ignores it.
SplitSets splitVerbose(const std::vector<std::string>& lines, int caps)
{
    SplitSets out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kVerboseLineLength) {
            out.error = lineError(i + 1, "is longer than a verbose line");
            return out;
        }
        if (text::startsWithIgnoringCase(lines[i], kSatelliteKeyword)) {
            out.sets.emplace_back();
            out.sets.back().firstLine = i + 1;
        }
        // The "Satellite:" line has just opened its set and is stored too, so lines[0] is always
        // that line. The name is cut from it below, and dropping blank lines from the end stops
        // there at the latest.
        if (!out.sets.empty()) out.sets.back().lines.push_back(lines[i]);
    }
    if (out.sets.empty()) out.error = "not an element file: it has no \"Satellite:\" line";
    for (std::size_t n = 0; n < out.sets.size() && out.error.empty(); ++n) {
        DownloadedSet& s = out.sets[n];
        while (trimmed(s.lines.back()).empty()) s.lines.pop_back();
        std::string_view name = trimmed(std::string_view(s.lines[0]).substr(kSatelliteKeyword.size()));
        s.fullName = std::string(name);
        // The name is taken whole only when it is a single word: "AO-7" is, while "SAUDISAT 1C" is
        // not, its first word having 8 of the 11 characters.
        s.nameTaken = !name.empty() && firstWord(name).size() == name.size();
        KepTable table;
        // Must come before the read, and works only as long as readVerboseSets leaves a field
        // without a keyword line untouched.
        for (const RequiredField& f : kVerboseRequired) table.sets[0].*f.field = kUnset;
        ListedLines listed(s.lines);
        readVerboseSets(table, listed, caps);
        s.set = table.sets[0];
        for (const RequiredField& f : kVerboseRequired)
            if (std::isnan(s.set.*f.field)) {
                std::string what = "the set of " + setLabel(s) + " has no " + f.label;
                // Only the last set can have been cut off by the end of the download; a gap in an
                // earlier one means a wrong file.
                out.error = n + 1 == out.sets.size() ? "truncated: " + what : "not an element file: " + what;
                break;
            }
        if (out.error.empty() && s.set.name.empty()) out.error = lineError(s.firstLine, "names no satellite");
    }
    return out;
}

// One unusable orbit refuses the whole download, whether or not the station works that satellite.
std::string orbitError(const std::vector<DownloadedSet>& sets)
{
    for (const DownloadedSet& s : sets)
        if (!orbitUsable(s.set)) return "not an element file: the set of " + setLabel(s) + " is no orbit";
    return "";
}

// The first set, in file order, that a satellite name finds (the chooser's
// case-blind prefix match over the names as the reader takes them).
int firstSetFor(const std::vector<DownloadedSet>& sets, std::string_view satName)
{
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (startsWithIgnoringCase(sets[i].set.name, satName)) return static_cast<int>(i);
    return -1;
}

// A designator with its letters in lower case and the leading zeros of its
// numbers dropped: "AO-07" and "ao-7" are one satellite.
std::string designatorKey(std::string_view designator)
{
    std::string key;
    for (std::size_t i = 0; i < designator.size(); ++i) {
        char c = designator[i];
        bool startsNumber = i == 0 || !std::isdigit(static_cast<unsigned char>(designator[i - 1]));
        bool moreDigits = i + 1 < designator.size() && std::isdigit(static_cast<unsigned char>(designator[i + 1]));
        // Runs over the zeros that begin a number but keeps one when no other digit follows:
        // "AO-07" gives "ao-7" and "X-000" gives "x-0". The zero of "AO-10" follows a digit and
        // stays.
        if (c == '0' && startsNumber && moreDigits) {
            while (i + 1 < designator.size() && designator[i + 1] == '0') ++i;
            if (i + 1 < designator.size() && std::isdigit(static_cast<unsigned char>(designator[i + 1]))) continue;
        }
        key.push_back(text::lowerChar(c));
    }
    return key;
}

// The set whose designator the satellite name is, not yet taken by another
// station name; -1 for none.
int setByDesignator(const std::vector<DownloadedSet>& sets, const std::vector<bool>& taken, std::string_view satName)
{
    // Keys are compared whole, not as prefixes, so "AO-7" does not find "AO-73". Sets without a
    // designator are left out, and taken must hold one flag per set.
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (!taken[i] && !designatorOf(sets[i].fullName).empty() &&
            designatorKey(designatorOf(sets[i].fullName)) == designatorKey(satName))
            return static_cast<int>(i);
    return -1;
}

// The set's name line now gives the station's name for it.
void renameSet(DownloadedSet& s, ElementForm form, const std::string& satName)
{
    // The stored line and the read name change together, so that the file written and later
    // searches agree. fullName keeps the download's name.
    s.lines[0] = form == ElementForm::TwoLine ? satName : std::string(kSatelliteKeyword) + " " + satName;
    s.set.name = satName;
    s.nameTaken = true;
}

// Writes only the lines stored in the sets, so headings and other text between them are lost. keep
// is indexed like sets.
std::string crlfLines(const std::vector<DownloadedSet>& sets, const std::vector<bool>& keep)
{
    std::string text;
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (keep[i])
            for (const std::string& line : sets[i].lines) text += line + "\r\n";
    return text;
}

// Goes through the same readers under their own limits, so a set that would be lost after
// installation is already missing here.
KepTable readAsInstalled(std::string_view text, ElementForm form, int caps)
{
    KepTable table;
    std::vector<std::string> lines = textLines(text);
    ListedLines listed(lines);
    if (form == ElementForm::TwoLine)
        readTwoLineSets(table, listed, caps);
    else
        readVerboseSets(table, listed, caps);
    return table;
}

// An epoch is the two-digit year times 1000 plus the day of the year. 24366.75 leaves 366.75, the
// last day of a leap year, and passes; 24000.5 leaves 0.5 and is refused, as days count from 1.
bool epochIsDate(double epoch)
{
    double dayOfYear = std::fmod(epoch, 1000.0);
    return std::isfinite(epoch) && epoch >= 0 && epoch < 100000 && dayOfYear >= 1 && dayOfYear < 367;
}

}  // namespace

SplitSets splitElementSets(std::string_view text, ElementForm form, int displaySatelliteCaps)
{
    std::vector<std::string> lines = textLines(text);
    SplitSets out;
    // Tested before the splitting, so that a web page is named as such instead of failing on some
    // line's length or a missing set.
    if (std::optional<std::size_t> html = htmlLine(lines)) {
        out.error = "not an element file: line " + std::to_string(*html) + " is a web page's HTML";
        return out;
    }
    if (form == ElementForm::TwoLine) return TwoLineSplitter(lines, displaySatelliteCaps).run();
    return splitVerbose(lines, displaySatelliteCaps);
}

std::string checkEpochs(const std::vector<DownloadedSet>& sets, double nowUtcDayNumber)
{
    for (const DownloadedSet& s : sets) {
        // Must precede epochDayNumber, which is to be given real dates only.
        if (!epochIsDate(s.set.epoch)) return "the epoch of " + setLabel(s) + " is no date";
        double ahead = epochDayNumber(s.set.epoch) - nowUtcDayNumber;
        // An old epoch gives a negative lead and passes here; age is judged later, for the
        // station's satellites alone.
        if (ahead > kMaxEpochLeadDays) {
            char days[32];
            std::snprintf(days, sizeof days, "%.1f", ahead);
            return "the epoch of " + setLabel(s) + " is " + days + " days ahead of the clock";
        }
    }
    return "";
}

// Splits and checks the download, matches it with the priority names, decides whether a new text
// is needed, then reads the outcome back as the station will. Callers must look at error first,
// since a late failure leaves the other fields filled.
PreparedElements prepareElementFile(std::string_view download, ElementForm form, int displaySatelliteCaps,
                                    const scheduler::PriorityTable& priorities, double nowUtcDayNumber)
{
    PreparedElements out;
    SplitSets split = splitElementSets(download, form, displaySatelliteCaps);
    out.error = split.error;
    if (out.error.empty()) out.error = orbitError(split.sets);
    if (out.error.empty()) out.error = checkEpochs(split.sets, nowUtcDayNumber);
    if (!out.error.empty()) return out;
    std::vector<DownloadedSet>& sets = split.sets;
    out.downloadedSets = static_cast<int>(sets.size());

    // One flag per set, used twice: to keep two station names from claiming one set by designator,
    // and to choose the sets of a filtered file.
    std::vector<bool> station(sets.size(), false);
    std::vector<std::string> present;
    for (const scheduler::SatellitePriority& entry : priorities.entries) {
        int index = firstSetFor(sets, entry.satName);
        // The designator is tried only when no name begins with the station's name. "SO-50" begins
        // no "SAUDISAT 1C (SO-50)", so that set is found by its designator and renamed, which lets
        // findKepSet find it later.
        if (index < 0 && (index = setByDesignator(sets, station, entry.satName)) >= 0) {
            DownloadedSet& s = sets[static_cast<std::size_t>(index)];
            out.renamed.push_back(s.fullName + " as " + entry.satName);
            renameSet(s, form, entry.satName);
        }
        if (index < 0) {
            out.absent.push_back(entry.satName);
            continue;
        }
        station[static_cast<std::size_t>(index)] = true;
        present.push_back(entry.satName);
    }
    if (present.empty()) {
        out.error = "no satellite of quorvel.pri in it";
        return out;
    }
    bool namesTaken = true;
    // Counts every set, not just the station's, and runs after the renaming, so a renamed set no
    // longer forces a filtered file.
    for (const DownloadedSet& s : sets) namesTaken = namesTaken && s.nameTaken;
    out.filtered = sets.size() > static_cast<std::size_t>(kMaxKepSets) || !namesTaken;
    // Filtering keeps the flagged sets, renaming alone rewrites all of them, and otherwise text
    // stays empty. A filtered text cannot be empty, as present holds at least one satellite, so
    // empty safely stands for the download itself.
    if (out.filtered)
        out.text = crlfLines(sets, station);
    else if (!out.renamed.empty())
        out.text = crlfLines(sets, std::vector<bool>(sets.size(), true));

    KepTable installed =
        readAsInstalled(out.text.empty() ? download : std::string_view(out.text), form, displaySatelliteCaps);
    out.installedSets = installed.count;
    // Even a filtered file can hold more sets than the reader takes when the station works that
    // many satellites.
    for (const std::string& satName : present)
        if (findKepSet(installed, satName) < 0) {
            out.error = satName + " is not among the first " + std::to_string(kMaxKepSets) + " sets";
            return out;
        }
    // Measured on the sets read back, so a fresh set of a satellite the station does not work
    // cannot hide stale ones. Exactly kMaxElementAgeDays still passes.
    out.age = scheduler::stationElementAge(installed, priorities, nowUtcDayNumber);
    if (out.age && *out.age > kMaxElementAgeDays)
        out.error = "the newest set of quorvel.pri's satellites is " + std::to_string(*out.age) + " days old";
    return out;
}

std::string_view designatorOf(std::string_view name)
{
    name = trimmed(name);
    if (!name.ends_with(')')) return {};
    std::size_t open = name.rfind('(');
    if (open == std::string_view::npos) return {};
    // The 2 stands for both parentheses: "SAUDISAT 1C (SO-50)" has 19 characters with "(" at 12,
    // which leaves 5 for "SO-50". The view points into the caller's name.
    return trimmed(name.substr(open + 1, name.size() - open - 2));
}

std::optional<std::string> elementFileName(std::string_view pattern, int year, int month, int day)
{
    std::size_t separator = pattern.find_last_of("\\/");
    std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    // Only the part after the last separator is filled; the folder part is put back unchanged.
    std::string_view namePattern = pattern.substr(nameStart);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", year % 10000, month % 100, day % 100);
    std::string_view digits = stamp;
    std::size_t questions = 0;
    for (char c : namePattern) questions += c == '?' ? 1 : 0;
    // Makes exactly one digit per '?', which keeps the index below in range. Four of them take
    // MMDD from the stamp; ten take 00YYYYMMDD, padded in front.
    std::string fill = questions > digits.size() ? std::string(questions - digits.size(), '0') + stamp
                                                 : std::string(digits.substr(digits.size() - questions));
    std::string name;
    std::size_t nextDigit = 0;
    bool starFilled = false;
    for (char c : namePattern) {
        if (c == '?') {
            name += fill[nextDigit++];
        } else if (c == '*') {
            if (!starFilled) name += stamp;
            starFilled = true;
        } else {
            name += c;
        }
    }
    // The finished name is matched against its own pattern, so that the caller never gets one the
    // chooser would pass over.
    if (name.empty() || !platform::wildcardMatch(namePattern, name)) return std::nullopt;
    return std::string(pattern.substr(0, nameStart)) + name;
}

}  // namespace quorvel::orbit
