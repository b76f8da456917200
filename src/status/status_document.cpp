// The status document; see status_document.h.
#include "status/status_document.h"

#include <cstdio>
#include <ctime>

#include "console/local_zone.h"
#include "platform/civil_time.h"
#include "station/element_age.h"
#include "station/pass_time.h"
#include "station/pass_timing.h"
#include "status/sky_plot.h"

namespace quorvel::status {

namespace {

using nlohmann::json;
using scheduler::PassRecord;

// The two separators make both formats from one pattern: "T" and "Z" for UTC, a blank and nothing
// for local time. std::tm counts years from 1900 and months from 0, so 126 and 9 print as 2026-10.
std::string breakdownText(const std::tm& t, const char* between, const char* after)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%s%02d:%02d:%02d%s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  between, t.tm_hour, t.tm_min, t.tm_sec, after);
    return text;
}

// Carries the raw seconds for arithmetic beside both readable forms, so a reader of the document
// needs no time zone rules.
json timeValue(std::int32_t time) { return json{{"at", time}, {"utc", utcText(time)}, {"local", localText(time)}}; }

const char* stateName(FileState state)
{
    // Without a default case, compilers can warn when a new FileState has no name here.
    switch (state) {
    case FileState::Read: return "read";
    case FileState::Missing: return "missing";
    case FileState::Garbled: return "garbled";
    }
    return "";
}

// Why the run check would refuse the pass, "" when it would start it.
std::string refusal(const StationSnapshot& s, const PassRecord& pass, std::int32_t now, bool due, int runs)
{
    // The first reason that applies is the one reported: a pass of priority 0 that is also too low
    // says only "priority 0".
    const scheduler::Config& c = s.config;
    if (pass.priority == 0) return "priority 0";
    // Both the satellite's own minimum and the general one must be met; a pass exactly at a
    // minimum is accepted.
    if (pass.maxElevation < scheduler::satelliteMinElevation(s.priorities, pass.name) ||
        pass.maxElevation < c.startElevationMin)
        return "too low";
    // A due pass is judged at this moment, others at the moment beforeAOS ahead of their AOS. With
    // AOS at 13:00:00 and a lead of 60 seconds, the run window is tested at 12:59:00.
    std::int32_t checkedAt = due ? now : pass.aos - c.beforeAOS;
    if (!scheduler::withinRunTimes(s.priorities, pass, checkedAt)) return "outside its run window";
    int allowed = scheduler::allowedRuns(s.priorities, pass);
    // With 2 runs made and 2 allowed the pass is refused as "runs used up (2 of 2)"; with 1 made
    // it is still allowed.
    if (runs >= allowed) return "runs used up (" + std::to_string(runs) + " of " + std::to_string(allowed) + ")";
    return "";
}

json passEntry(const StationSnapshot& s, const PassRecord& pass, std::int32_t now)
{
    // due and refusal are separate answers: a pass can be due and still be refused, and the entry
    // then shows both.
    bool due = scheduler::isPassDue(now, pass, s.config.beforeAOS, scheduler::dueSettings(s.config));
    // The run record counts for one pass only, so passes it does not belong to start from 0.
    int runs = s.runRecord && scheduler::belongsTo(*s.runRecord, pass) ? s.runRecord->runCount : 0;
    std::string why = refusal(s, pass, now, due, runs);
    int entry = scheduler::findPrioritySatellite(s.priorities, pass.name);
    // name stays empty when the priority file does not list the satellite. inProgress includes the
    // second of AOS but not that of LOS, matching passesAhead, which drops a pass once LOS is
    // reached.
    return json{{"satellite", pass.name},
                {"name", entry >= 0 ? s.priorities.at(entry).satName : std::string()},
                {"priority", pass.priority},
                {"aos", timeValue(pass.aos)},
                {"max", timeValue(pass.maxTime)},
                {"los", timeValue(pass.los)},
                {"maxElevation", pass.maxElevation},
                {"abort", pass.hasAbort() ? timeValue(pass.abortTime) : json(nullptr)},
                {"due", due},
                {"inProgress", pass.aos <= now && now < pass.los},
                {"runs", runs},
                {"allowedRuns", scheduler::allowedRuns(s.priorities, pass)},
                {"allowed", why.empty()},
                {"why", why}};
}

// The passes whose LOS is still to come, in the file's order: those with an
// AOS in the next kPassesAheadHours, and at least kPassRowsAhead of them.
scheduler::PassList passesAhead(const StationSnapshot& s, std::int32_t now)
{
    scheduler::PassList ahead;
    // Computed in 64 bits, because adding a day to a 32-bit time near its upper end would
    // overflow.
    const std::int64_t horizon = static_cast<std::int64_t>(now) + std::int64_t{kPassesAheadHours} * 3600;
    for (const PassRecord& pass : s.passes.passes) {
        if (pass.los <= now) continue;
        // Stops at the first pass past the horizon once enough rows are held, which relies on the
        // list being in AOS order. With 5 passes inside 24 hours, 7 later ones are added to make
        // 12; with 20 inside, all 20 are kept.
        if (pass.aos >= horizon && ahead.count() >= kPassRowsAhead) break;
        ahead.passes.push_back(pass);
    }
    return ahead;
}

json optionalIndex(int index) { return index >= 0 ? json(index) : json(nullptr); }

int nextPass(const StationSnapshot& s, const scheduler::PassList& ahead)
{
    // An empty list has no pass for at() to return.
    if (ahead.count() == 0) return -1;
    int next = scheduler::nextRunnablePass(ahead, s.priorities, 0, s.config.startElevationMin);
    const PassRecord& pass = ahead.at(next);
    // The index that comes back is tested against the priority and both minimum elevations before
    // it is trusted; if the pass fails one, there is no next pass. Run windows and run counts are
    // not looked at here, so the next pass may still carry a refusal in its entry.
    bool runnable = pass.priority != 0 && pass.maxElevation >= s.config.startElevationMin &&
                    pass.maxElevation >= scheduler::satelliteMinElevation(s.priorities, pass.name);
    return runnable ? next : -1;
}

json elements(const StationSnapshot& s, std::int32_t now)
{
    // Without an age, ageDays is null and stale is false. An age equal to kStaleElementDays
    // already counts as stale.
    std::optional<int> age = scheduler::stationElementAge(s.keps, s.priorities, console::dayNumberAt(now));
    return json{{"file", s.keps.currentKepFile},
                {"sets", s.keps.count},
                {"ageDays", age ? json(*age) : json(nullptr)},
                {"staleAfterDays", scheduler::kStaleElementDays},
                {"stale", age && *age >= scheduler::kStaleElementDays}};
}

json skyPath(const StationSnapshot& s, const scheduler::PassList& ahead, int index, std::int32_t now)
{
    // Keeps points an array even when there is no pass, so the page can loop over it without a
    // test.
    if (index < 0) return json{{"pass", nullptr}, {"points", json::array()}, {"now", nullptr}};
    const PassRecord& pass = ahead.at(index);
    orbit::Site site{s.config.siteLatitude, s.config.siteLongitude, s.config.siteElevation};
    // May be -1; passPath then returns no points, and the pass is still named with an empty path.
    int set = passSetIndex(s.keps, s.priorities, pass);
    json points = json::array();
    // Each point becomes an array of three numbers in the order time, azimuth, elevation, not an
    // object with keys.
    for (const PathPoint& p : passPath(s.keps, set, site, pass.aos, pass.los, kSkyPathPoints))
        points.push_back({p.time, p.azimuth, p.elevation});
    json here = nullptr;
    if (set >= 0 && pass.aos <= now && now < pass.los) {
        // Start and end are both now, so the two points are the same place and the first is
        // enough. Going through passPath keeps its check for finite values.
        std::vector<PathPoint> at = passPath(s.keps, set, site, now, now, 2);
        if (!at.empty()) here = {now, at.front().azimuth, at.front().elevation};
    }
    return json{{"pass", index}, {"satellite", pass.name}, {"points", points}, {"now", here}};
}

json drivers(const std::optional<DriverReading>& reading)
{
    // Null means the drivers were not asked; an object with resident false means they were asked
    // and none answered.
    if (!reading) return nullptr;
    if (!reading->resident) return json{{"resident", false}};
    const tracking::RotorBoxView& box = reading->box;
    const tracking::DriverState& st = reading->state;
    // A flag is set when its character is not a blank; a position past the end counts as not set.
    // With flags " X", flag(0) is false, flag(1) true and flag(2) false.
    auto flag = [&](std::size_t i) { return box.flags.size() > i && box.flags[i] != ' '; };
    return json{{"resident", true},
                {"rotorDrv", st.rotorDrv},
                {"orbitDrv", st.orbitDrv},
                {"flipDrv", st.flipDrv},
                {"azimuth", box.positions.currentAzimuth},
                {"elevation", box.positions.currentElevation},
                {"targetAzimuth", box.positions.targetAzimuth},
                {"targetElevation", box.positions.targetElevation},
                {"rotorTrackingDisabled", flag(0)},
                {"noElementSet", flag(1)},
                {"noSiteOrTime", flag(2)},
                {"flipped", flag(3)},
                {"rotorLinkDown", flag(4)},
                {"orbitTracking", flag(5)},
                {"orbitTuning", flag(6)},
                {"flags", box.flags},
                {"orbitSatellite", reading->orbitSatellite},
                {"frequencyHz", nullptr}};
}

json clock(std::int32_t now)
{
    json c = timeValue(now);
    // The offset is worked out for this very time, so it follows changes such as summer time.
    c["utcOffsetHours"] = scheduler::utcOffsetHours(now);
    return c;
}

}  // namespace

std::string utcText(std::int32_t time) { return breakdownText(platform::utcBreakdown(time), "T", "Z"); }
std::string localText(std::int32_t time) { return breakdownText(platform::localBreakdown(time), " ", ""); }

// Gathers one moment's view: in.now is used throughout, so times, due flags and the sky plot agree
// with each other.
nlohmann::json statusDocument(const StatusInputs& in)
{
    // station must point to a snapshot; it is dereferenced without a test, and its default is
    // null.
    const StationSnapshot& s = *in.station;
    const scheduler::Config& c = s.config;
    // next, due and the sky plot's pass are indexes into this list. The passes array is filled in
    // the same order, so they also hold for the document's reader.
    scheduler::PassList ahead = passesAhead(s, in.now);
    json passes = json::array();
    int due = -1;
    for (int i = 0; i < ahead.count(); ++i) {
        passes.push_back(passEntry(s, ahead.at(i), in.now));
        // Only the first due pass is kept. The flag is read back from the entry just built, so the
        // index and the row cannot disagree.
        if (due < 0 && passes.back()["due"].get<bool>()) due = i;
    }
    int next = nextPass(s, ahead);
    json files = json::array();
    for (const StationFile& f : s.files)
        files.push_back({{"name", f.name}, {"state", stateName(f.state)}, {"note", f.note}});
    // freeBytes is null when the disk could not be asked, which keeps unknown apart from 0 bytes
    // free.
    json disk{{"freeBytes", in.disk.freeBytes ? json(*in.disk.freeBytes) : json(nullptr)},
              {"low", in.disk.low},
              {"lowBelowBytes", scheduler::kLowDiskBytes}};
    // Stays null when the loop writes no log; a log that cannot be read is an object with readable
    // false instead.
    json loopLog = nullptr;
    if (in.loopLog)
        loopLog = {{"file", in.loopLog->path}, {"readable", in.loopLog->readable}, {"lines", in.loopLog->lines}};
    std::vector<int> mask(c.genKepMinElevation.begin(), c.genKepMinElevation.end());
    // The sky plot follows the due pass if there is one, otherwise the next. With due 0 and next 1
    // it draws pass 0; with both at -1 it gets an empty path.
    return json{{"clock", clock(in.now)},
                {"station",
                 {{"folder", in.folder},
                  {"latitude", c.siteLatitude},
                  {"longitude", c.siteLongitude},
                  {"elevation", c.siteElevation},
                  {"horizonMask", mask},
                  {"rotorStop", c.rotorStop}}},
                {"files", files},
                {"passes", passes},
                {"next", optionalIndex(next)},
                {"due", optionalIndex(due)},
                {"handovers", s.passLog},
                {"elements", elements(s, in.now)},
                {"disk", disk},
                {"drivers", drivers(in.drivers)},
                {"stationLog", loopLog},
                {"skyPlot", skyPath(s, ahead, due >= 0 ? due : next, in.now)}};
}

}  // namespace quorvel::status
