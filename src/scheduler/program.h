// The scheduler put together: the parts the loop and the commands ask for,
// answered by the modules that draw, search and generate, and the start-up
// order after the configuration has been read, ending in the main loop.
#pragma once

#include "scheduler/key_commands.h"
#include "scheduler/main_loop.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

// The program's own answers to what the loop and the commands ask for.
class ProgramParts final : public LoopParts, public CommandParts {
public:
    LoopExit handleKey(Station& station, LoopState& loop, int key) override;
    void drawCommandPage(Station& station, int step) override;
    void drawStatusLines(Station& station, const std::string& countdown) override;
    bool soundAlarm(Station& station) override;
    bool drawSatelliteWindow(Station& station, bool reloadState) override;
    void saveWindowState(Station& station) override;
    void reloadElementSets(Station& station) override;
    void generateAfterChild(Station& station) override;
    void updateNextEvent(Station& station) override;

    MaybeFatal generatePasses(Station& station, int choice) override;
    void listPassPath(Station& station, int passIndex, int stepSeconds, bool toPrinter) override;
    int assignAbortTimes(PassList& list, const PriorityTable& table, int first, int end, int lookahead, int abortMin,
                         int abortElevationMin, bool reset) override;
    void refreshSatelliteWindow(Station& station) override;
};

// Start-up from the swap set-up on (the configuration is in station.config
// and the suffix letter in station.suffix), then the main loop. Returns
// with station.end set.
void runStation(Station& station, LoopState& loop);

}  // namespace quorvel::scheduler
