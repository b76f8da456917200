// The pass window and the main screen; see pass_window.h.
#include "screens/pass_window.h"

#include <algorithm>

#include "console/time_text.h"
#include "console/toolkit.h"
#include "station/pass_time.h"

namespace quorvel::scheduler {

namespace {

// The frame itself takes columns 27 and 80, which leaves columns 28 to 79 for text. A full window
// of 22 rows has its bottom border in row 22 + 3 = 25, the same row as kBottomRow.
constexpr int kLeftColumn = 27, kRightColumn = 80, kTextColumn = 28, kBottomRow = 25, kFullWindowRows = 22;
// The fixed columns of passWindowLine add up to 43 and the abort time adds 8, which makes 51. A
// change to that format must change this width too, or blank rows no longer cover the old text.
constexpr int kPassLineWidth = 51;
constexpr char kTopLeft = static_cast<char>(201), kTopRight = static_cast<char>(187),
               kBottomLeft = static_cast<char>(200), kBottomRight = static_cast<char>(188),
               kHorizontal = static_cast<char>(205), kVertical = static_cast<char>(186),
               kTeeLeft = static_cast<char>(204), kTeeRight = static_cast<char>(185);

const char* const kPassHeading = "  #  P  Bird   Date   AOS Time LOS Time El Abort at";

void writeAt(platform::Screen& screen, int column, int row, int color, const std::string& text)
{
    screen.setTextColor(color);
    screen.gotoXY(column, row);
    screen.write(text);
}

void frameRow(platform::Screen& screen, int row, int color, char left, char right)
{
    // Two end characters and 80 - 27 - 1 = 52 line characters fill columns 27 to 80 exactly.
    writeAt(screen, kLeftColumn, row, color, left + std::string(kRightColumn - kLeftColumn - 1, kHorizontal) + right);
}

void frameSides(platform::Screen& screen, int fromRow, int toRow, int color)
{
    for (int row = fromRow; row <= toRow; ++row) {
        writeAt(screen, kLeftColumn, row, color, std::string(1, kVertical));
        writeAt(screen, kRightColumn, row, color, std::string(1, kVertical));
    }
}

bool overlapsNeighbour(const PassList& list, int i)
{
    // Both comparisons are strict: a LOS of 1000 does not conflict with a following AOS of 1000,
    // but does with one of 999. Just the adjacent entries are compared, and i must be a valid
    // index.
    return (i > 0 && list.at(i - 1).los > list.at(i).aos) ||
           (i + 1 < list.count() && list.at(i).los > list.at(i + 1).aos);
}

int passColor(const Config& config, const PassList& list, int i)
{
    // The current pass and the passes before it are decided first, so the conflict colour can
    // appear on later passes only. The count test below keeps blank rows past the end of the list
    // away from overlapsNeighbour.
    if (i == list.currentPass) return shownCurrentPassColor(config, list);
    if (i < list.currentPass) return config.deadPassColor;
    return i < list.count() && overlapsNeighbour(list, i) ? config.conflictColor : config.futurePassColor;
}

std::string passWindowLine(const PassList& list, int i)
{
    // A blank line of full width wipes what an earlier drawing left in this row.
    if (i >= list.count()) return std::string(kPassLineWidth, ' ');
    const PassRecord& pass = list.at(i);
    return console::formatLine("%3u %2u %6s %7s %8s %8s %2d ", static_cast<unsigned>(i + 1),
                               static_cast<unsigned>(pass.priority), pass.name.c_str(), passDateText(pass.aos).c_str(),
                               colonTimeText(pass.aos).c_str(), colonTimeText(pass.los).c_str(), pass.maxElevation) +
           (pass.hasAbort() ? colonTimeText(pass.abortTime) : std::string(8, ' '));
}

}  // namespace

void drawSatelliteWindowFrame(platform::Host& host, const Config& config, int offset)
{
    platform::Screen& screen = host.screen;
    // With 4 passes the offset is 19, so the separator is in row 7 and the heading in row 8.
    // Offset 25 gives rows 1 and 2; the separator is then skipped, which keeps the top border
    // already drawn there.
    int headingRow = 27 - offset, separatorRow = 26 - offset;
    // The literals are split after \x7f because the E that follows is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    std::string heading = config.displayAOSLOS ? "   Bird       Azim  Elev \x7f"
                                                 "E Range dR/dt MA Time/Alt."
                                               : "   Bird        Azim   Elev \x7f"
                                                 "E Range dR/dt MA  Alt.";
    writeAt(screen, kTextColumn, headingRow, config.titleColor, heading);
    if (separatorRow > 1) frameRow(screen, separatorRow, config.borderColor, kTeeLeft, kTeeRight);
    frameSides(screen, headingRow, kBottomRow - 1, config.borderColor);
    frameRow(screen, kBottomRow, config.borderColor, kBottomLeft, kBottomRight);
}

void drawPassWindow(platform::Host& host, const Config& config, const PassList& list)
{
    platform::Screen& screen = host.screen;
    // The frame writes into column 80 and row 25, where wrapping could move the cursor on and
    // scroll the screen. The caller's setting is put back at the end.
    bool wrap = screen.lineWrap();
    screen.setLineWrap(false);
    screen.wholeScreenWindow();
    screen.setTextBackground(config.backgroundColor);
    int rows = config.passesToDisplay;
    if (rows > 0) {
        writeAt(screen, kTextColumn, 2, config.titleColor, kPassHeading);
        for (int i = list.windowTop; i < list.windowTop + rows; ++i)
            writeAt(screen, kTextColumn, 3 + i - list.windowTop, passColor(config, list, i), passWindowLine(list, i));
    }
    frameRow(screen, 1, config.borderColor, kTopLeft, kTopRight);
    if (rows > 0) frameSides(screen, 2, rows + 2, config.borderColor);
    if (!satelliteWindowShown(config))
        frameRow(screen, rows + 3, config.borderColor, kBottomLeft, kBottomRight);
    else
        drawSatelliteWindowFrame(host, config, rows > 0 ? 23 - rows : 25);
    screen.setLineWrap(wrap);
}

bool satelliteWindowShown(const Config& config) { return config.passesToDisplay < kFullWindowRows; }

int shownCurrentPassColor(const Config& config, const PassList& list)
{
    // The bit is added, not or-ed, so the configured colour must not contain it already: 10
    // becomes 138.
    return list.currentBlinks ? config.currentPassColor + kBlinkBit : config.currentPassColor;
}

void movePassCursor(platform::Host& host, const Config& config, PassList& list, int delta, bool& alarmDone,
                    bool saverShowing)
{
    // For an empty list the upper bound is max(0, -1) = 0, since std::clamp needs an upper bound
    // that is not below the lower one.
    list.currentPass = std::clamp(list.currentPass + delta, 0, std::max(0, list.count() - 1));
    alarmDone = false;
    if (!saverShowing) list.currentBlinks = false;
    int rows = std::max<int>(1, config.passesToDisplay);
    // Scrolls just far enough: with 4 rows from index 0, moving to index 5 gives a top of 5 - 4 +
    // 1 = 2 and puts the pass in the last row.
    if (list.currentPass >= list.windowTop + rows) list.windowTop = list.currentPass - rows + 1;
    if (list.currentPass < list.windowTop) list.windowTop = list.currentPass;
    if (!saverShowing) drawPassWindow(host, config, list);
}

std::string currentPassCountdown(const PassList& list, std::int32_t now)
{
    const PassRecord* pass = list.current();
    if (!pass) return {};
    std::string countdown = console::formatCountdown(now, pass->aos);
    // An empty countdown alone does not mean that the pass is over. Until now is later than the
    // LOS, the empty text is returned as it is.
    if (countdown.empty() && pass->los < now) countdown = std::string(1, kPassDownMarker);
    return countdown;
}

void redrawMainScreen(platform::Host& host, const Config& config, const PassList& list, std::int32_t now,
                      MainScreenParts& parts, bool clearFirst)
{
    host.screen.setCursorVisible(false);
    if (clearFirst) console::clearScreen(host, config.backgroundColor);
    // Must come before the other parts: it also draws the satellite window's frame, which
    // drawSatelliteWindow then fills.
    drawPassWindow(host, config, list);
    parts.drawCommandPage();
    parts.drawRotorBox();
    parts.drawSatelliteWindow();
    parts.drawStatusLines(currentPassCountdown(list, now));
}

}  // namespace quorvel::scheduler
