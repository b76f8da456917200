// The satellite window and the path listing joined to the schedule: the
// window's settings from the configuration, its questions answered from the
// priority table and the pass list (with nextEventTime watching the current
// pass), and the path listing of a listed pass.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "console/local_zone.h"
#include "console/toolkit.h"
#include "host/host.h"
#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "orbit/pass_search.h"
#include "platform/printer.h"
#include "screens/pass_path.h"
#include "screens/satellite_window.h"
#include "station/config.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

// currentPassColor is the configured one; the drawing puts in the shown
// one (shownCurrentPassColor, which blinks during the alarm).
orbit::SatelliteWindowSettings satelliteWindowSettings(const Config& config, bool soundMuted);

class SatelliteWindowLink : public orbit::WindowSchedule {
public:
    SatelliteWindowLink(platform::Host& host, const orbit::KepTable& table, const orbit::PassSearchSettings& search,
                        const PriorityTable& priorities, const PassList& list)
        : host_(host), table_(table), search_(search), priorities_(priorities), list_(list)
    {
    }

    std::optional<int> minElevation(std::string_view setName) const override;
    bool isCurrentPassSatellite(std::string_view setName) const override;
    orbit::NextEvent nextEvent(int tableIndex, bool divisorFlag, int minElevation) override;

private:
    platform::Host& host_;
    const orbit::KepTable& table_;
    const orbit::PassSearchSettings& search_;
    const PriorityTable& priorities_;
    const PassList& list_;
    console::LocalZone zone_;
};

// The path listing of the pass at passIndex (the generation menu's choice 3
// with stop kNoRotorStop, the flip decision with rotorStop). The element set
// is looked up by the satellite's priority-file name, which the pass search
// found it by; a pass whose satellite is not in the table by its pass name.
// PathResult::NoKepSet also for an index outside the list.
orbit::PathResult listScheduledPassPath(platform::Host& host, const console::ConsoleStyle& style,
                                        const orbit::KepTable& table, const orbit::Site& site,
                                        const PriorityTable& priorities, const PassList& list, int passIndex,
                                        int stepSeconds, bool print, int stopAzimuth, platform::Printer& printer);

// The generation menu's choice 3: with at least one satellite in the
// priority table, asks for the pass number (0 aborts), the step in seconds
// (60 when not above 0) and whether to print (1), then lists that pass's
// path interactively. redraw puts the main screen back between the prompts.
void runPathListingChoice(platform::Host& host, const console::ConsoleStyle& style, const orbit::KepTable& table,
                          const orbit::Site& site, const PriorityTable& priorities, const PassList& list,
                          const std::function<void()>& redraw, platform::Printer& printer);

}  // namespace quorvel::scheduler
