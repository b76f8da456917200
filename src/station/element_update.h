// Checking a downloaded element file before the station uses it (qvkeps):
// the text cut into its sets, each read by the station's own reader, the
// epochs checked against the clock, the station's satellites found in it,
// and, where the readers would lose some of them (more than 99 sets, names
// they would not take), a file of the station's sets alone. Also the name a
// new file gets so that the element-file chooser picks it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/kep_set.h"
#include "station/priority_file.h"

namespace quorvel::orbit {

// A set more than this many days ahead of the clock means a wrong clock or a
// wrong file; the newest set of the station's satellites older than
// kMaxElementAgeDays is not fresh elements (a dead mirror, an old archive).
inline constexpr int kMaxEpochLeadDays = 2;
inline constexpr int kMaxElementAgeDays = 365;
// Downloads larger than this are not element files (today's full catalogue
// in two-line form is below 5 MB).
inline constexpr std::size_t kMaxElementFileBytes = 16u * 1024u * 1024u;

enum class ElementForm { TwoLine, Verbose };

// One set of a downloaded file.
struct DownloadedSet {
    std::vector<std::string> lines;  // its lines without line ends
    std::size_t firstLine = 0;       // line number of its first line, from 1
    std::string fullName;            // the name as the download gives it, blanks around it trimmed
    KepSet set;                      // as the station's reader takes it
    bool nameTaken = true;           // false: the reader would skip the set or cut its name
};

struct SplitSets {
    std::vector<DownloadedSet> sets;
    std::string error;  // why the text is not an element file; empty when every set was read
};

// Every set of the text, each checked alone (both readers stop at 99 sets).
SplitSets splitElementSets(std::string_view text, ElementForm form, int displaySatelliteCaps);

// "" when every epoch is a date no more than kMaxEpochLeadDays ahead of now
// (an orbit day number, UTC); else why not.
std::string checkEpochs(const std::vector<DownloadedSet>& sets, double nowUtcDayNumber);

// The outcome of checking a download for the station. A priority name that
// begins no set's name finds the set whose designator it is, case-blind.
struct PreparedElements {
    std::string error;                // why it must not be used; empty when it may
    bool filtered = false;            // text holds only the station's satellites
    std::string text;                 // the file to install (CR LF lines); empty when the download is used as it is
    int downloadedSets = 0;           // sets in the download
    int installedSets = 0;            // sets the reader takes from what is installed
    std::optional<int> age;           // days since the newest epoch of the station's satellites
    std::vector<std::string> absent;  // priority satellites the download has no set for
    // Sets found by the designator in parentheses at the end of their name
    // ("SAUDISAT 1C (SO-50)" for SO-50) and installed under the station's
    // name: "SAUDISAT 1C (SO-50) as SO-50".
    std::vector<std::string> renamed;
};

// The designator in the last parentheses of a set's name ("SAUDISAT 1C
// (SO-50)" gives "SO-50"); empty without one.
std::string_view designatorOf(std::string_view name);

PreparedElements prepareElementFile(std::string_view download, ElementForm form, int displaySatelliteCaps,
                                    const scheduler::PriorityTable& priorities, double nowUtcDayNumber);

// The file name (with the pattern's folder part) a file made on that UTC
// date gets for kepFileName's pattern, one the pattern matches: a '*' takes
// the stamp YYYYMMDD (a second '*' nothing), the '?'s take the stamp's last
// digits in order; a name without wildcards is the name itself. Nothing when
// the filled name would not match the pattern.
std::optional<std::string> elementFileName(std::string_view pattern, int year, int month, int day);

}  // namespace quorvel::orbit
