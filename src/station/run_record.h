// quorvel.dat, the run record: which pass was started last, when, and how
// often; and the run check that decides from it, the satellite's run window
// and exitinfo.dat whether a due pass may be started (again). Also the
// "Last:" status text built from the record.
#pragma once

#include <cstdint>
#include <string>

#include "console/toolkit.h"
#include "host/host.h"
#include "station/fatal.h"
#include "station/pass_list.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

inline constexpr const char* kRunRecordFileName = "quorvel.dat";
inline constexpr std::size_t kRunRecordSize = 16;
// Runs allowed for a pass whose satellite is not in the priority table.
inline constexpr int kDefaultAllowedRuns = 3;

// The whole of quorvel.dat, little-endian: name (6 bytes, zero-padded, no
// terminator at 6), maxTime (int32), start time (int32), count (int16).
struct RunRecord {
    std::string runName;            // the pass's name, at most 6 characters
    std::int32_t runMaxTime = 0;    // the pass's maxTime, which identifies the pass
    std::int32_t runStartTime = 0;  // calendar seconds when the run was recorded
    std::int16_t runCount = 0;      // starts of this pass so far
};

std::string encodeRunRecord(const RunRecord& record);
// False when the file is missing or shorter than the record. A negative
// count (never written by Quorvel) reads as 0.
bool readRunRecord(RunRecord& record);

// Starts allowed per pass of the pass's satellite: its maxRuns, or
// kDefaultAllowedRuns for a satellite the table does not hold.
int allowedRuns(const PriorityTable& table, const PassRecord& pass);
// The record counts the runs of this pass: the same name over 6 characters
// (case-blind) and its maxTime strictly between the pass's AOS and LOS.
bool belongsTo(const RunRecord& stored, const PassRecord& pass);

// What a run check works on: the schedule (skipOnSave may change), the
// table of satellites, and the host and style for the error box.
struct RunCheckContext {
    platform::Host& host;
    const console::ConsoleStyle& style;
    PassList& list;
    const PriorityTable& table;
};

// One run check of one pass.
struct RunCheck {
    int passIndex = 0;
    std::int32_t now = 0;   // calendar seconds
    int abortWhenIdle = 0;  // the configuration's: a pass is given up for an overlapping next one when idle
    int beforeAOS = 30;     // seconds; the next pass's start point is this far before its AOS
    bool record = false;    // count the run in quorvel.dat, not only consult it
};

// Whether pass check.passIndex may start now: 0 when it must not, else its
// run count. With record the run is counted in quorvel.dat; without it the
// file is only consulted (a missing file is still created, with count 0). A
// refused repeat sets skipOnSave to the pass, an allowed one clears it.
// A Fatal (after the error box) when the file cannot be created or written.
OrFatal<int> checkPassRun(RunCheckContext& context, const RunCheck& check);

// "Last: %7s %2d %s" with the record's name, count and start time, or
// "Last: No Data" when there is no whole record.
std::string buildLastRunText();

}  // namespace quorvel::scheduler
