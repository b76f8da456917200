// The orbit folder is pure maths: day numbers, the element sets and the
// parsing of element-file text into them, the orbit and observer model and
// the pass search. Files, screens and keys are its callers' business.
//
// The element sets every orbit computation starts from: the KepSet record,
// the run-long KepTable with the element file it was read from, the settings
// that decide how element files are read, and the look-up by name that the
// pass search, the satellite window and the rotor steering share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::orbit {

struct KepSet {
    std::string name;           // at most 19 characters, cased by displaySatelliteCaps
    std::string catalogNumber;  // at most 5 characters, as written in the file
    double epoch = 0;           // YYDDD.DDDDDDDD as written
    double inclination = 0;     // degrees
    double raan = 0;            // right ascension of the ascending node, degrees
    double eccentricity = 0;
    double argPerigee = 0;         // degrees
    double meanAnomaly = 0;        // degrees
    double meanMotion = 0;         // revolutions per day
    double decayRate = 0;          // revolutions per day squared, the file's value unconverted
    std::int32_t epochRev = 0;     // revolution number at epoch
    double beaconMHz = 0;          // 0: no beacon (only the verbose form gives one)
    std::int32_t checksum = 0;     // verbose form's checksum, kept and never checked
    double semiMajorAxis = 0;      // verbose form's value in km, kept and never used
    std::uint8_t displayMode = 0;  // from keporder.txt: 0 normal, 2 show altitude, other: no event times
};

inline constexpr int kKepCapacity = 100;
inline constexpr int kMaxKepSets = 99;  // both readers stop here, one below the capacity
inline constexpr std::size_t kMaxKepNameLength = 19;
inline constexpr std::size_t kMaxCatalogLength = 5;
inline constexpr std::size_t kMaxKepFileLength = 60;
// Name columns of the satellite window and of the pass search's progress
// lines; a longer name shows its last this many characters.
inline constexpr std::size_t kShownNameLength = 12;

// The table lives for the whole run; other parts keep a satellite's table index.
struct KepTable {
    std::array<KepSet, kKepCapacity> sets{};
    int count = 0;               // entries filled, 0 to 99; entries above it are stale
    std::string currentKepFile;  // folder part of the pattern + the file chosen; empty before the first pick
    bool loadAttempted = false;  // a failed first load is retried only when forced
    std::uint32_t reads = 0;     // loads that gave sets this run; a change means new sets
};

// The configuration values that decide how element files are read.
struct KepSettings {
    std::string kepFileName = "orbs???n.ele";  // file name or DOS wildcard, may carry a folder
    int twoLineKeps = 1;                       // 1: two-line form, else verbose form
    int displaySatelliteCaps = 0;              // non-zero: names in capitals, else small letters
};

// Upper case when caps is non-zero, else lower case, character by character.
void applyNameCase(std::string& name, int displaySatelliteCaps);
// Re-cases every loaded name (after the operator changed displaySatelliteCaps).
void recaseKepNames(KepTable& table, int displaySatelliteCaps);

// True when text begins with prefix, compared without regard to case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// The first entry, in table order, whose name begins with text (case-blind
// over the length of text); -1 when there is none.
int findKepSet(const KepTable& table, std::string_view text);

}  // namespace quorvel::orbit
