// Pass generation: the schedule filled from the element sets for the
// satellites of the priority table (the pass search per satellite), sorted
// by AOS, its overlaps resolved by priority through abort times, and saved.
// Also the abort-time rule the priority command applies to a whole list,
// the generation menu, and the start-up's use of both.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "console/toolkit.h"
#include "host/host.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "orbit/pass_search.h"
#include "screens/generation_screen.h"
#include "station/config.h"
#include "station/fatal.h"
#include "station/kep_loader.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

// The settings generation reads, named as the keys of quorvel.cfg.
struct GenerationSettings {
    orbit::KepSettings kep;            // kepFileName, twoLineKeps, displaySatelliteCaps
    orbit::PassSearchSettings search;  // station, minKepTimeStep, aoslosAccuracy, mask
    int kepSearchHours = 48;           // hours searched past the last listed pass (or now)
    int genKepZeroPriority = 0;        // 1: satellites of priority 0 are searched too
    int abortMin = 60;                 // seconds: an abort time is moved later only by more than this
    int abortElevationMin = 2;         // degrees: lower passes abort nothing
    char suffix = 0;                   // suffix letter of the station's files; 0 none
    bool soundMuted = false;           // the operator's mute: no tone at a bad crossing
};

GenerationSettings generationSettings(const Config& config, char suffix, bool soundMuted);

// The run-long state generation works with.
struct Generation {
    platform::Host& host;
    const console::ConsoleStyle& style;
    orbit::KepTable& kepTable;
    GenerationSettings settings;
};

// generatePassData's results besides a Fatal (the pass file could not be
// written, after the error box).
enum class GenerationResult {
    Done,
    NoRoom,  // fewer than 5 free slots: nothing searched or saved
};

// The index of the last pass of the satellite (priority table entry) in the
// list, searching from the end; -1 when none.
int findLastPass(const PriorityTable& table, int satellite, const PassList& list);

// The pass search of one satellite, appending to the list from 15 s after
// its last listed pass (or from now) to endTime, its progress on the
// generation screen. The element sets are loaded first (at start-up this
// is their first load). Results as searchPasses.
orbit::PassSearchResult searchSatellitePasses(Generation& generation, const PriorityTable& table, int satellite,
                                              PassList& list, std::int32_t endTime);

// -1, 0 or 1 by the sign of a's AOS - b's AOS.
int comparePassAos(const PassRecord& a, const PassRecord& b);
// The whole list by AOS; passes of equal AOS in the order of their
// satellites in the table (those not in it last), so every run agrees.
void sortPassesByAos(PassList& list, const PriorityTable& table);

// Overlaps resolved in [first, end): a later pass of higher priority cuts
// an earlier one short. With reset every abort time there is cleared first.
// Returns the number of abort times set.
int assignAbortTimes(PassList& list, const PriorityTable& table, int first, int end, int lookahead, int abortMin,
                     int abortElevationMin, bool reset);

// The lowest and highest index among the last listed passes of the table's
// satellites; nothing when none of them has a pass in the list.
std::optional<std::pair<int, int>> findListedRange(const PriorityTable& table, const PassList& list);

// Searches, sorts, assigns abort times and saves, on the generation screen.
OrFatal<GenerationResult> generatePassData(Generation& generation, const PriorityTable& table, PassList& list);

// The generation menu's prompt; the answer is one decimal digit.
int askGenerationChoice(platform::Host& host, const console::ConsoleStyle& style);
// Choice 1 generates on the present list, 2 discards it and generates from
// now; any other choice does nothing (3, the az/el listing of one pass, is
// command g's own). Results as generatePassData; GenerationResult::Done when
// nothing was done.
OrFatal<GenerationResult> runGenerationChoice(Generation& generation, const PriorityTable& table, PassList& list,
                                              int choice);

// What the start-up asks of generation: passes for the satellites of the
// table (just read) added to the list and the list saved, called when fewer
// than sortGenThreshold passes were loaded (a Fatal when the pass file could
// not be written); and the abort times of a list
// loaded without the header line, keeping those that came from the file.
class StartUpGeneration {
public:
    virtual ~StartUpGeneration() = default;
    virtual MaybeFatal generatePasses(PassList& list, const PriorityTable& table) = 0;
    virtual void assignAbortTimes(PassList& list, const PriorityTable& table) = 0;
};

// The program's: generatePassData and assignAbortTimes with its settings.
class GenerationAtStart final : public StartUpGeneration {
public:
    explicit GenerationAtStart(Generation& generation) : generation_(generation) {}
    MaybeFatal generatePasses(PassList& list, const PriorityTable& table) override;
    void assignAbortTimes(PassList& list, const PriorityTable& table) override;

private:
    Generation& generation_;
};

}  // namespace quorvel::scheduler
