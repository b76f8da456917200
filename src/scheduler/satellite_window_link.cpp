// The satellite window's link to the schedule; see satellite_window_link.h.
#include "scheduler/satellite_window_link.h"

#include <cstdlib>
#include <string>

#include "scheduler/pass_generation.h"
#include "screens/pass_path.h"

namespace quorvel::scheduler {

namespace {

// The entry whose name the pass search finds this set by. The pass-name
// look-up compares the set name's first six characters with the entry's
// last six, which misses every satellite named longer than six.
int searchedEntryOf(const PriorityTable& priorities, const orbit::KepTable& table, std::string_view setName)
{
    for (int i = 0; i < priorities.count(); ++i) {
        int set = orbit::findKepSet(table, priorities.at(i).satName);
        if (set >= 0 && table.sets[static_cast<std::size_t>(set)].name == setName) return i;
    }
    return -1;
}

// A search of the satellite window stops at a key, which stays for the main loop.
class KeyStaysWaiting final : public orbit::SearchControl {
public:
    explicit KeyStaysWaiting(platform::Host& host) : host_(host) {}
    bool keyPressed() override { return host_.keyboard.keyAvailable(); }
    std::int32_t now() override { return host_.clock.now(); }

private:
    platform::Host& host_;
};

}  // namespace

orbit::SatelliteWindowSettings satelliteWindowSettings(const Config& config, bool soundMuted)
{
    orbit::SatelliteWindowSettings s;
    GenerationSettings generation = generationSettings(config, 0, soundMuted);
    s.search = generation.search;
    s.kepFileName = generation.kep.kepFileName;
    s.passesToDisplay = config.passesToDisplay;
    s.displayAOSLOS = config.displayAOSLOS;
    s.flashHorizon = config.flashHorizon;
    s.horizonBeep = config.horizonBeep;
    s.aboveHorizonColor = config.aboveHorizonColor;
    s.belowHorizonColor = config.belowHorizonColor;
    s.currentPassColor = config.currentPassColor;
    return s;
}

std::optional<int> SatelliteWindowLink::minElevation(std::string_view setName) const
{
    int index = findPrioritySatellite(priorities_, setName);
    if (index < 0) index = searchedEntryOf(priorities_, table_, setName);
    if (index < 0) return std::nullopt;
    return priorities_.at(index).minElevation;
}

bool SatelliteWindowLink::isCurrentPassSatellite(std::string_view setName) const
{
    const PassRecord* pass = list_.current();
    return pass && shortPassName(setName, kPassNameLength) == pass->name;
}

orbit::NextEvent SatelliteWindowLink::nextEvent(int tableIndex, bool divisorFlag, int minElevation)
{
    orbit::WatchedPass watched{list_.count(), 0};
    if (const PassRecord* pass = list_.current()) watched.aos = pass->aos;
    KeyStaysWaiting control(host_);
    orbit::NextEvent event = orbit::nextEventTime({table_, search_, zone_}, tableIndex, watched, divisorFlag,
                                                  minElevation, host_.clock.now(), control);
    // Stopped while the current pass is not due: the search found no event
    // within its span (a satellite that never rises or never sets here), so
    // it is not repeated at every drawing.
    bool currentPassDue = watched.passCount > 0 && watched.aos <= host_.clock.now();
    bool stopped = event == orbit::NextEvent(orbit::EventSearchStop::Stopped);
    return stopped && !currentPassDue ? orbit::NextEvent(orbit::kNeverSearched) : event;
}

orbit::PathResult listScheduledPassPath(platform::Host& host, const console::ConsoleStyle& style,
                                        const orbit::KepTable& table, const orbit::Site& site,
                                        const PriorityTable& priorities, const PassList& list, int passIndex,
                                        int stepSeconds, bool print, int stopAzimuth, platform::Printer& printer)
{
    if (passIndex < 0 || passIndex >= list.count()) return orbit::PathResult::NoKepSet;
    const PassRecord& pass = list.at(passIndex);
    int satellite = findPrioritySatellite(priorities, pass.name);
    std::string_view lookupName =
        satellite >= 0 ? std::string_view(priorities.at(satellite).satName) : std::string_view(pass.name);
    orbit::PathPass path{pass.name, lookupName, pass.aos, pass.los};
    return orbit::listPassPath(host, style, table, site, path, stepSeconds, print, stopAzimuth, printer);
}

void runPathListingChoice(platform::Host& host, const console::ConsoleStyle& style, const orbit::KepTable& table,
                          const orbit::Site& site, const PriorityTable& priorities, const PassList& list,
                          const std::function<void()>& redraw, platform::Printer& printer)
{
    if (priorities.count() == 0) return;
    auto closeAndRedraw = [&] {
        console::closeBox(host, style.backgroundColor, 7);
        if (redraw) redraw();
    };
    closeAndRedraw();
    std::string buffer = "Enter pass number to print,\r\nor enter 0 to abort.\r\nYour Entry? ";
    int number = console::enterNumber(host, style, buffer);
    closeAndRedraw();
    if (number < 1 || number > list.count()) return;
    const PassRecord& pass = list.at(number - 1);
    buffer = console::formatLine(
        "Pass Az/El Data for %s:\r\nEnter number of seconds to step by [60 default].\r\nYour Entry? ",
        pass.name.c_str());
    // 255: the entry's length is held in one byte, and 300 would cut the prompt to 43 characters.
    int step = std::atoi(console::textEntry(host, style, buffer, 255, 0).c_str());
    if (step <= 0) step = 60;
    closeAndRedraw();
    buffer = "Enter 1 to output to printer, anthing else if just to CRT.\r\nYour Entry? ";
    bool print = std::atoi(console::textEntry(host, style, buffer, 80, 0).c_str()) == 1;
    listScheduledPassPath(host, style, table, site, priorities, list, number - 1, step, print, orbit::kNoRotorStop,
                          printer);
}

}  // namespace quorvel::scheduler
