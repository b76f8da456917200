// The notices of the window's bottom border; see border_notices.h.
#include "scheduler/border_notices.h"

#include <vector>

#include "console/toolkit.h"
#include "platform/files.h"
#include "scheduler/element_age_notice.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

namespace {

constexpr int kBorderRow = 25, kCloseColumn = 79;                                // the corner is at column 80
constexpr int kNoticeColor = 12;                                                 // light red, as the error boxes
constexpr char kOpen = static_cast<char>(181), kClose = static_cast<char>(198);  // the text set into a double line

// One notice set into the double line, ending just before column `end`; the column it begins at.
int drawNotice(platform::Screen& screen, const Config& c, const std::string& notice, int end)
{
    std::string text = " " + notice + " ";
    int column = end - 2 - static_cast<int>(text.size());
    screen.setTextColor(c.borderColor);
    screen.gotoXY(column, kBorderRow);
    screen.putChar(kOpen);
    screen.setTextColor(kNoticeColor);
    screen.write(text);
    screen.setTextColor(c.borderColor);
    screen.putChar(kClose);
    return column;
}

}  // namespace

std::string lowDiskNotice(std::optional<std::uint64_t> freeBytes)
{
    if (!freeBytes || *freeBytes >= kLowDiskBytes) return {};
    return console::formatLine("Disk %u KB free", static_cast<unsigned>(*freeBytes / 1024));
}

void drawBorderNotices(Station& station, std::int32_t now)
{
    std::vector<std::string> notices;
    for (const std::string& text :
         {elementAgeNotice(station.keps, station.priorities, now), lowDiskNotice(platform::freeBytes("."))})
        if (!text.empty()) notices.push_back(text);
    if (notices.empty()) return;
    platform::Screen& screen = station.host.screen;
    const Config& c = station.config;
    bool wrap = screen.lineWrap();
    screen.setLineWrap(false);
    screen.wholeScreenWindow();
    screen.setTextBackground(c.backgroundColor);
    int end = kCloseColumn + 1;
    for (const std::string& notice : notices) end = drawNotice(screen, c, notice, end) - 1;  // one line between
    screen.setLineWrap(wrap);
}

}  // namespace quorvel::scheduler
