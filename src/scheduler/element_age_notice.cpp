// The stale-elements notice; see element_age_notice.h.
#include "scheduler/element_age_notice.h"

#include "console/local_zone.h"
#include "console/toolkit.h"
#include "scheduler/station.h"
#include "station/element_age.h"

namespace quorvel::scheduler {

namespace {

constexpr int kBorderRow = 25, kCloseColumn = 79;                                // the corner is at column 80
constexpr int kNoticeColor = 12;                                                 // light red, as the error boxes
constexpr char kOpen = static_cast<char>(181), kClose = static_cast<char>(198);  // the text set into a double line

}  // namespace

std::string elementAgeNotice(const orbit::KepTable& table, const PriorityTable& priorities, std::int32_t now)
{
    std::optional<int> age = stationElementAge(table, priorities, console::dayNumberAt(now));
    if (!age || *age < kStaleElementDays) return {};
    return console::formatLine("Element sets %d days old", *age);
}

void drawElementAgeNotice(Station& station, std::int32_t now)
{
    std::string text = elementAgeNotice(station.keps, station.priorities, now);
    if (text.empty()) return;
    platform::Screen& screen = station.host.screen;
    const Config& c = station.config;
    text = " " + text + " ";
    int column = kCloseColumn - 1 - static_cast<int>(text.size());
    bool wrap = screen.lineWrap();
    screen.setLineWrap(false);
    screen.wholeScreenWindow();
    screen.setTextBackground(c.backgroundColor);
    screen.setTextColor(c.borderColor);
    screen.gotoXY(column, kBorderRow);
    screen.putChar(kOpen);
    screen.setTextColor(kNoticeColor);
    screen.write(text);
    screen.setTextColor(c.borderColor);
    screen.putChar(kClose);
    screen.setLineWrap(wrap);
}

}  // namespace quorvel::scheduler
