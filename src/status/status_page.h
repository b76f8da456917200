// The status page: one self-contained HTML document (its style and drawings
// inline, nothing fetched from elsewhere, no script) drawn from the status
// document, which asks the browser to load it again every few seconds. It
// shows the problems with the station's files first, then the sky plot and
// the rotor, the next passes, a 24-hour timeline and the recent hand-overs.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "status/status_document.h"

namespace quorvel::status {

inline constexpr int kPageRefreshSeconds = 5;
inline constexpr std::size_t kPassRowsShown = kPassRowsAhead;
inline constexpr int kTimelineHours = kPassesAheadHours;

std::string statusPage(const nlohmann::json& document);

// The timeline's SVG on its own: the passes of the next kTimelineHours in
// lanes, coloured by priority, the part after an abort time cut off.
std::string timelineSvg(const nlohmann::json& document);

}  // namespace quorvel::status
