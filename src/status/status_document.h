// The status document: everything the page shows, as one JSON object that
// GET /status.json serves and the page is drawn from. It is built from the
// station's files as last read, the program clock, and what the drivers,
// the disk and the station loop's log say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "status/driver_reading.h"
#include "status/station_extras.h"
#include "status/station_snapshot.h"

namespace quorvel::status {

inline constexpr int kSkyPathPoints = 61;
// The document lists the passes of the next 24 hours, and never fewer than
// the next 12 (the page's table and timeline show no more).
inline constexpr int kPassesAheadHours = 24;
inline constexpr int kPassRowsAhead = 12;

struct LoopLogView {
    std::string path;  // the host file
    bool readable = false;
    std::vector<std::string> lines;
};

struct StatusInputs {
    std::int32_t now = 0;  // the program clock, calendar seconds
    std::string folder;    // the station folder, as given
    const StationSnapshot* station = nullptr;
    std::optional<DriverReading> drivers;  // nothing: not asked
    DiskState disk;
    std::optional<LoopLogView> loopLog;  // nothing: the loop writes no file
};

nlohmann::json statusDocument(const StatusInputs& inputs);

// "2026-10-06T13:03:21Z" and the station's local "2026-10-06 15:03:21".
std::string utcText(std::int32_t time);
std::string localText(std::int32_t time);

}  // namespace quorvel::status
