// The rotor box; see rotor_box.h.
#include "screens/rotor_box.h"

#include "console/toolkit.h"
#include "textmode/screen.h"

namespace quorvel::scheduler {

namespace {

// Code page 437 line characters.
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9', kLine = '\xC4',
               kSide = '\xB3';
// With the two side characters this makes the 26 columns that clearRotorBox blanks.
constexpr int kInnerWidth = 24;

std::string edge(char left, char right) { return left + std::string(kInnerWidth, kLine) + right; }

// A position as the box shows it: three columns, blank without a reading.
std::string degrees(const tracking::RotorBoxView& view, int value)
{
    // The blank text is as wide as the number, so the fields after it keep their columns.
    return view.noData ? std::string(3, ' ') : console::formatLine("%3d", value);
}

}  // namespace

void showRotorBox(platform::Host& host, int color, int x, int y, const tracking::RotorBoxView& view)
{
    platform::Screen& screen = host.screen;
    const tracking::ShownPositions& p = view.positions;
    const std::string& f = view.flags;
    screen.wholeScreenWindow();
    screen.setCursorVisible(false);
    screen.setTextColor(color);
    screen.gotoXY(x, y);
    screen.write(edge(kTopLeft, kTopRight));
    screen.gotoXY(x, y + 3);
    screen.write(edge(kBottomLeft, kBottomRight));
    // The right side is drawn before the text rows. Each row's text ends one column short of it,
    // at x + 24.
    for (int row = y + 1; row <= y + 2; ++row) {
        screen.gotoXY(x + kInnerWidth + 1, row);
        screen.putChar(kSide);
    }
    screen.gotoXY(x, y + 1);
    // One side character and 24 characters of content. The name is padded to 9 columns but not
    // cut, so a longer one would run over the right side.
    screen.write(console::formatLine("%cTa:%s%c Te:%s%c%9s", kSide, degrees(view, p.targetAzimuth).c_str(),
                                     view.azimuthArrow, degrees(view, p.targetElevation).c_str(), view.elevationArrow,
                                     view.name.c_str()));
    screen.gotoXY(x, y + 2);
    // The eight flags are read by index without a length check, so view.flags must hold at least
    // eight characters.
    screen.write(console::formatLine(
        "%cCa:%s%c Ce:%s%c %c%c%c%c%c%c%c%c", kSide, degrees(view, p.currentAzimuth).c_str(), view.azimuthStop,
        degrees(view, p.currentElevation).c_str(), view.elevationStop, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
    screen.gotoXY(x, y + 3);
}

void clearRotorBox(platform::Host& host, int color, int x, int y)
{
    platform::Screen& screen = host.screen;
    screen.wholeScreenWindow();
    // Sets the text colour only; the blanks take whatever background the screen has at the time of
    // the call.
    screen.setTextColor(color);
    for (int row = y; row <= y + 3; ++row) {
        screen.gotoXY(x, row);
        screen.write(std::string(kInnerWidth + 2, ' '));
    }
    screen.gotoXY(x, y + 3);
}

}  // namespace quorvel::scheduler
