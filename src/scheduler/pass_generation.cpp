/*
 * Turns the priority table and the element sets into a schedule, changing one PassList in place
 * from stage to stage. generatePassData fixes a common end time from the passes already listed,
 * lets searchSatellitePasses append new ones for one satellite after another through a
 * ListForSearch, then sorts, assigns abort times and saves. The order matters: assignAbortTimes
 * compares a pass with those behind it in the list, so it needs the list sorted by AOS. The menu
 * and the start-up both come in through generatePassData, and the start-up can also assign abort
 * times to a loaded list without a search.
 */
#include "scheduler/pass_generation.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "console/local_zone.h"
#include "station/pass_file.h"

namespace quorvel::scheduler {

namespace {

constexpr int kMinFreeSlots = 5;
// The gap keeps a new search from beginning inside the pass already listed.
constexpr std::int32_t kRestartAfterLos = 15;  // seconds after a satellite's last listed LOS

constexpr const char* kGenerationMenuPrompt =
    "Pass Data Generation:\r\n0 - Abort\r\n1 - Append to present\r\n2 - Start at first pass\r\n"
    "3 - Print azimuth and elevation for a single pass\r\n\r\nYour Entry? ";

// Sums are made in 64 bits and held to the 32-bit range here: 2147483647 + 15 stays 2147483647
// instead of wrapping to a negative time.
std::int32_t clampedTime(std::int64_t t)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The schedule as the pass search sees it: found passes become records of
// the satellite with its pass name and priority.
class ListForSearch : public orbit::PassSearchList {
public:
    // The list is held by reference and must outlive the search. Name and priority are worked out
    // once, since they are the same for each pass found.
    ListForSearch(PassList& list, const SatellitePriority& entry)
        : list_(list), passName_(shortPassName(entry.satName, kPassNameLength)), priority_(entry.priority)
    {
    }
    int count() const override { return list_.count(); }
    void append(const orbit::FoundPass& found) override
    {
        // No abort time is set here; assignAbortTimes does that once the list is sorted. Records
        // go to the end, so the list is out of AOS order until sortPassesByAos has run.
        PassRecord pass;
        pass.aos = found.aos;
        pass.los = found.los;
        pass.maxTime = found.maxTime;
        pass.maxElevation = found.maxElevation;
        pass.name = passName_;
        pass.priority = priority_;
        list_.passes.push_back(pass);
    }
    // The list must not be empty, as pop_back on an empty vector is undefined.
    void dropLast() override { list_.passes.pop_back(); }
    bool currentPassDue(std::int32_t now) const override
    {
        // A pass is due from the very second of its AOS. One of priority 0 does not count, nor
        // does a list without a current pass.
        const PassRecord* pass = list_.current();
        return pass && pass->aos <= now && pass->priority > 0;
    }

private:
    PassList& list_;
    std::string passName_;
    std::uint8_t priority_;
};

// Position of a pass's satellite in the table; those not in it come last.
int tableOrder(const PriorityTable& table, const PassRecord& pass)
{
    int index = findPrioritySatellite(table, pass.name);
    return index < 0 ? table.count() : index;
}

}  // namespace

namespace {

bool searched(const GenerationSettings& settings, const SatellitePriority& entry)
{
    // Exactly 1 lets priority 0 in; any other setting leaves those satellites out.
    return entry.priority > 0 || settings.genKepZeroPriority == 1;
}

}  // namespace

GenerationSettings generationSettings(const Config& config, char suffix, bool soundMuted)
{
    GenerationSettings s;
    // The braced lists fill the members by position, so their order must follow the declarations
    // of the two types.
    s.kep = {config.kepFileName, config.twoLineKeps, config.displaySatelliteCaps};
    s.search.site = {config.siteLatitude, config.siteLongitude, config.siteElevation};
    s.search.minKepTimeStep = config.minKepTimeStep;
    s.search.aoslosAccuracy = config.aoslosAccuracy;
    s.search.horizonMask = config.genKepMinElevation;
    s.soundMuted = soundMuted;
    s.kepSearchHours = config.kepSearchHours;
    s.genKepZeroPriority = config.genKepZeroPriority;
    s.abortMin = config.abortMin;
    s.abortElevationMin = config.abortElevationMin;
    s.suffix = suffix;
    return s;
}

int findLastPass(const PriorityTable& table, int satellite, const PassList& list)
{
    if (satellite < 0 || satellite >= table.count()) return -1;
    std::string passName = shortPassName(table.at(satellite).satName, kPassNameLength);
    // Going backwards makes the first match the satellite's last pass, which in a sorted list is
    // also the one with the latest AOS.
    for (int i = list.count() - 1; i >= 0; --i) {
        std::string_view name = list.at(i).name;
        // For an all-blank name find_first_not_of gives npos; min turns that into the name's
        // length, because removing more characters than there are is undefined.
        name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
        if (orbit::startsWithIgnoringCase(passName, name)) return i;
    }
    return -1;
}

orbit::PassSearchResult searchSatellitePasses(Generation& generation, const PriorityTable& table, int satellite,
                                              PassList& list, std::int32_t endTime)
{
    // Done before the list is touched, so a failed load leaves the schedule as it was.
    if (orbit::loadKepSets(generation.kepTable, generation.settings.kep, false) == orbit::KepLoadResult::NoKepSets)
        return orbit::PassSearchResult::NoKepSets;
    const SatellitePriority& entry = table.at(satellite);
    int last = findLastPass(table, satellite, list);
    // Each satellite goes on from its own last pass, so appending does not search a stretch
    // already covered: a last LOS of 1000 gives a start of 1015.
    std::int32_t start = last >= 0 ? clampedTime(static_cast<std::int64_t>(list.at(last).los) + kRestartAfterLos)
                                   : generation.host.clock.now();
    ListForSearch sink(list, entry);
    orbit::SearchedSatellite searchedSatellite{entry.satName, entry.minElevation};
    console::LocalZone zone;
    GenerationProgress progress(generation.host, generation.settings.soundMuted);
    return orbit::searchPasses({generation.kepTable, generation.settings.search, zone}, searchedSatellite, start,
                               endTime, sink, progress);
}

// Compared rather than subtracted, because the difference of two far-apart 32-bit times can
// overflow.
int comparePassAos(const PassRecord& a, const PassRecord& b) { return a.aos < b.aos ? -1 : (a.aos > b.aos ? 1 : 0); }

void sortPassesByAos(PassList& list, const PriorityTable& table)
{
    // Each pass's place in the table is looked up once, not at every comparison.
    std::vector<PassRecord>& passes = list.passes;
    std::vector<int> rank(passes.size());
    for (std::size_t i = 0; i < passes.size(); ++i) rank[i] = tableOrder(table, passes[i]);
    std::vector<std::size_t> order(passes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted instead of records, so that rank still fits its pass during the sort.
    // Passes equal in both AOS and rank keep their present order, because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        int byAos = comparePassAos(passes[a], passes[b]);
        return byAos != 0 ? byAos < 0 : rank[a] < rank[b];
    });
    std::vector<PassRecord> sorted;
    sorted.reserve(passes.size());
    // Each index occurs once in order, so no record is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(passes[i]));
    passes = std::move(sorted);
}

int assignAbortTimes(PassList& list, const PriorityTable& table, int first, int end, int lookahead, int abortMin,
                     int abortElevationMin, bool reset)
{
    // With the bounds held to the list, an empty or reversed range does nothing and returns 0.
    first = std::max(first, 0);
    end = std::min(end, list.count());
    if (reset) {
        for (int i = first; i < end; ++i) {
            list.at(i).abortTime = -1;
            // Clearing this mark too opens times read from the file to change; without reset the
            // test below leaves such passes alone.
            list.at(i).abortFromFile = false;
        }
    }
    int set = 0;
    for (int i = first; i < end; ++i) {
        PassRecord& earlier = list.at(i);
        for (int j = 1; j <= lookahead && i + j < end; ++j) {
            const PassRecord& later = list.at(i + j);
            // The plain comparisons first: most pairs fail them, and the name lookups are dearer.
            if (earlier.abortFromFile || later.aos >= earlier.los || later.priority <= earlier.priority) continue;
            // A satellite outside its run times at its own AOS may not cut another pass short.
            if (!withinRunTimes(table, later, later.aos)) continue;
            // The stricter limit wins: with 2 degrees in general and 10 for the satellite, a pass
            // peaking at 9 aborts nothing.
            int threshold = std::max(abortElevationMin, satelliteMinElevation(table, later.name));
            if (later.maxElevation < threshold) continue;
            // With an abort time of 1000 and abortMin 60, a later pass with AOS 1059 replaces it
            // and one with AOS 1060 does not. The sum is 64-bit so that it cannot overflow.
            if (earlier.abortTime < 0 || static_cast<std::int64_t>(earlier.abortTime) + abortMin > later.aos) {
                earlier.abortTime = later.aos;
                // Counts assignments, not passes: an abort time set and then replaced counts
                // twice.
                ++set;
            }
        }
    }
    return set;
}

std::optional<std::pair<int, int>> findListedRange(const PriorityTable& table, const PassList& list)
{
    std::optional<std::pair<int, int>> range;
    // Last passes at indices 4, 9 and 7 give the pair 4 and 9; satellites without a listed pass
    // are left out.
    for (int s = 0; s < table.count(); ++s) {
        int last = findLastPass(table, s, list);
        if (last < 0) continue;
        if (!range)
            range = std::pair{last, last};
        else
            range = std::pair{std::min(range->first, last), std::max(range->second, last)};
    }
    return range;
}

OrFatal<GenerationResult> generatePassData(Generation& generation, const PriorityTable& table, PassList& list)
{
    const GenerationSettings& settings = generation.settings;
    platform::Host& host = generation.host;
    int oldCount = list.count();
    if (kMaxPasses - oldCount < kMinFreeSlots) return GenerationResult::NoRoom;

    std::int64_t searchSeconds = static_cast<std::int64_t>(settings.kepSearchHours) * 3600;
    auto range = findListedRange(table, list);
    // The end time is common to the whole table and counts from the LOS of the last listed pass:
    // LOS 1000 and 48 hours give 1000 + 172800 = 173800.
    std::int64_t from = range ? list.passes[static_cast<std::size_t>(range->second)].los : host.clock.now();
    std::int32_t endTime = clampedTime(from + searchSeconds);

    drawGenerationScreen(host, generation.style, settings.search.minKepTimeStep, endTime);
    for (int s = 0; s < table.count(); ++s) {
        if (!searched(settings, table.entries[static_cast<std::size_t>(s)])) continue;
        orbit::PassSearchResult result = searchSatellitePasses(generation, table, s, list, endTime);
        // A full list or a key ends the search, but the passes found so far are still sorted and
        // saved. Other results go on to the next satellite.
        if (result == orbit::PassSearchResult::ListFull || result == orbit::PassSearchResult::KeyPressed) break;
    }
    sortPassesByAos(list, table);

    int reexamined = settings.genKepZeroPriority == 1 ? table.count() : table.nonZeroCount;
    // Old passes near the join are looked at again, since new ones may overlap them: 50 old passes
    // and 10 satellites to re-examine start at index 39. File times stay, as reset is false.
    assignAbortTimes(list, table, std::max(oldCount - 1 - reexamined, 0), list.count(), table.count(),
                     settings.abortMin, settings.abortElevationMin, false);
    list.listChanged = true;
    // A failed save returns at once, with the new passes still in the list in memory.
    if (MaybeFatal fatal = savePassFile(host, generation.style, list, host.clock.now(), settings.suffix))
        return std::move(*fatal);
    console::closeBox(host, generation.style.backgroundColor, 7);
    host.screen.clearWindow();
    return GenerationResult::Done;
}

int askGenerationChoice(platform::Host& host, const console::ConsoleStyle& style)
{
    return console::singleKeypressEntry(host, style, kGenerationMenuPrompt, false, false);
}

OrFatal<GenerationResult> runGenerationChoice(Generation& generation, const PriorityTable& table, PassList& list,
                                              int choice)
{
    if (choice == 2) {
        // The positions are reset along with the list, as they would point past its end. An empty
        // list also makes generatePassData count from the present time.
        list.passes.clear();
        list.currentPass = 0;
        list.windowTop = 0;
    }
    if (choice != 1 && choice != 2) return GenerationResult::Done;
    return generatePassData(generation, table, list);
}

MaybeFatal GenerationAtStart::generatePasses(PassList& list, const PriorityTable& table)
{
    // Just a Fatal is handed on, so the start-up cannot tell NoRoom from Done.
    return generatePassData(generation_, table, list).fatalError();
}

void GenerationAtStart::assignAbortTimes(PassList& list, const PriorityTable& table)
{
    // The qualifier is needed: the member of the same name hides the free function.
    scheduler::assignAbortTimes(list, table, 0, list.count(), table.count(), generation_.settings.abortMin,
                                generation_.settings.abortElevationMin, false);
}

}  // namespace quorvel::scheduler
