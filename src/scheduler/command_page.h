// The control panel on the left of the main screen (columns 1 to 26): the
// clock and "Next:" status lines, the "Last:" line, the five command pages
// that list the single-key commands, and the logo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "scheduler/station.h"
#include "screens/pass_window.h"
#include "station/config.h"

namespace quorvel::scheduler {

// Longest configured text a page shows; a longer one shows its last 20 characters.
inline constexpr std::size_t kPageTextWidth = 20;

// Step +1 or -1 turns to the next or previous page (5 follows 1 both ways)
// and clears the page area first; 0 redraws the page in place.
void drawCommandPage(Station& station, int step);

// Row 1: the local time as the standard date text with "UTC" over the year
// and the local offset from UTC in hours now. Row 2: the current pass and
// the countdown, or "is down!" for the countdown kPassDownMarker and
// "is up NOW!" for an empty one. Row 25: the notices of low disk space
// and stale element sets (border_notices.h).
void drawStatusLines(Station& station, const std::string& countdown, std::int32_t now);

// The logo with its top left at (column, row): the call text above the
// product line, or a single-line frame around both when framed.
void drawLogo(platform::Host& host, const Config& config, int column, int row, bool framed, std::string_view callText);

// The last kPageTextWidth characters of a configured text.
std::string shownText(std::string_view text);

}  // namespace quorvel::scheduler
