// The control panel; see command_page.h.
#include "scheduler/command_page.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "console/time_text.h"
#include "console/toolkit.h"
#include "effects/signature.h"
#include "scheduler/border_notices.h"
#include "station/pass_file.h"
#include "station/pass_time.h"
#include "text/case_blind.h"

namespace quorvel::scheduler {

namespace {

// Draws the left panel of the main screen from the station's state, one row at a time. A page is
// first built as a list of lines, picked by the station's page number, and then written downwards
// from a fixed row, so a line's place in the list decides its place on the screen. Page turns
// clear the area first, while redraws in place write over the old text and rely on it being
// covered. The status lines and the logo are drawn apart from the pages, and the status lines
// finish with the notices in the bottom border.
constexpr int kPanelRight = 26, kPageTop = 3, kPageBottom = 19, kFirstPageRow = 6;
constexpr int kLogoColumn = 1, kLogoRow = 23;
constexpr char kArrowUp = 24, kArrowDown = 25;
constexpr char kCapitalLow = static_cast<char>(245), kCapitalHigh = static_cast<char>(244);
constexpr std::size_t kKepNameWidth = 25;
constexpr int kDateYearColumn = 20;  // 0-based start of the year in the standard date text

// One row of a page: a title at column 1, or a command at column 2 unless
// said otherwise. An empty text leaves its row untouched.
struct PageLine {
    // Commands with a two-character key such as "^b" start one column earlier, so that their
    // descriptions line up at column 5 with those of one-letter keys.
    enum Kind { kTitle, kCommand, kCommandAtOne } kind;
    std::string text;
};

// Sets the text colour but not the background, which the caller must have set; the position counts
// from the current window, so the whole screen must be in force.
void writeAt(platform::Screen& screen, int column, int row, int color, const std::string& text)
{
    screen.setTextColor(color);
    screen.gotoXY(column, row);
    screen.write(text);
}

std::string currentPassName(const Station& station)
{
    const PassRecord* pass = station.list.current();
    return pass ? pass->name : std::string();
}

// The format must hold exactly one %s; it receives the shortened text, so a long path cannot run
// out of the panel.
std::string orDefault(const std::string& text, const char* format, const char* whenEmpty)
{
    return text.empty() ? std::string(whenEmpty) : console::formatLine(format, shownText(text).c_str());
}

// Follows the same beepMode choice as soundAlarm, so the line tells what the key will sound;
// values other than 1 and 2 mean the siren.
std::string beepLine(const Station& station)
{
    const Config& c = station.config;
    if (c.beepMode == 1) return console::formatLine("b  CW test '%s'", currentPassName(station).c_str());
    if (c.beepMode == 2) return orDefault(c.externalBeepPath, "b  %s", "b  NO EXTERNAL PATH");
    return "b  <B>eep";
}

// These 13 lines and the exit line fill rows 6 to 19, the last row clearPageArea clears; one more
// line would stay behind after a page turn.
std::vector<PageLine> passPage(const Station& station)
{
    return {{PageLine::kTitle, "Pass Window Scrolling:"},
            {PageLine::kCommand, " PgUp  PgDn  Home  End "},
            {PageLine::kCommand, console::formatLine(" %c  %c", kArrowUp, kArrowDown)},
            {PageLine::kTitle, "More Commands:"},
            {PageLine::kCommand, "+ -  Change next pass"},
            {PageLine::kCommand, beepLine(station)},
            {PageLine::kCommand, "c  Edit <C>onfig. data"},
            {PageLine::kCommand, orDefault(station.config.dosCommand, "d  %s", "d  Shell to <D>os")},
            {PageLine::kCommand, "e  <E>dit pass data"},
            {PageLine::kCommand, "g  <G>enerate pass data"},
            {PageLine::kCommand, "k  <K>ill current pass"},
            {PageLine::kCommand, "m  compose <M>essage"},
            {PageLine::kCommand, "p  Edit <P>riority data"}};
}

// Both texts of the sound line are 21 characters long, so a redraw in place after switching leaves
// nothing of the other one.
std::vector<PageLine> satellitePage(const Station& station)
{
    return {{PageLine::kTitle, "Sat. Window Scrolling:"},
            {PageLine::kCommand, "^PgUp ^PgDn ^Home ^End"},
            {PageLine::kCommand, "^Insert ^Delete (sort)"},
            {PageLine::kCommand, console::formatLine("^%c ^%c (^ is Ctrl key)", kArrowUp, kArrowDown)},
            {PageLine::kTitle, "More Commands:"},
            {PageLine::kCommandAtOne, "^b  <B>lank screen now"},
            {PageLine::kCommand, station.style.soundMuted ? "i  S<I>lent Operation" : "i  Sound Enabled     "},
            {PageLine::kCommand, "j  Start Idle Task"},
            {PageLine::kCommand, "s  <S>tart tracking now"},
            {PageLine::kCommand, "t  Dumb <T>erminal"},
            {PageLine::kCommand, orDefault(station.config.vCommand, "v  %s", "v  <V>iew command")}};
}

// Lists only the commands of drivers that were found; with none of them the page still has its
// exit line and the element file.
std::vector<PageLine> driverPage(const Station& station)
{
    const ResidentDrivers& d = station.drivers;
    std::vector<PageLine> lines;
    if (d.rotorDrv || d.orbitDrv) lines.push_back({PageLine::kTitle, "OrbitDRV / RotorDRV Cmds:"});
    if (d.rotorDrv)
        lines.insert(lines.end(), {{PageLine::kCommand, "a  tr<A>ck with RotorDRV"},
                                   {PageLine::kCommand, "r  <R>otorDRV enable"},
                                   {PageLine::kCommand, "n  set rotor positio<N>"}});
    if (d.orbitDrv)
        lines.insert(lines.end(), {{PageLine::kCommand, "l  <L>oad OrbitDRV"},
                                   {PageLine::kCommand, "o  <O>rbitDRV track enbl."},
                                   {PageLine::kCommand, "u  OrbitDrv t<U>ne enable"}});
    if (d.flipDrv) lines.push_back({PageLine::kCommand, "f  <F>lip rotor state"});
    return lines;
}

// Page 3 ends below its exit line with the element file in use.
std::vector<PageLine> kepFileLines(const Station& station)
{
    std::string name = text::lowerCase(station.keps.currentKepFile);
    // The end of a path says more than its beginning, so the front is cut. 25 characters from
    // column 2 reach column 26, the panel's edge.
    if (name.size() > kKepNameWidth) name = name.substr(name.size() - kKepNameWidth);
    if (name.empty()) name = "NO FILE FOUND";
    // The empty first line leaves a blank row between the exit line and the title.
    return {{PageLine::kCommand, ""}, {PageLine::kTitle, "Keplerian filename:"}, {PageLine::kCommand, name}};
}

std::vector<PageLine> trakBoxPage()
{
    return {{PageLine::kTitle, "TrakBox Commands:"},
            {PageLine::kCommand, "h  TrakBox Update Time"},
            {PageLine::kCommandAtOne, "^l  TrakBox <L>oad Sat."},
            {PageLine::kCommandAtOne, "^t  TrakBox <T>erminal"},
            {PageLine::kCommand, "w  Update station data"},
            {PageLine::kCommand, "z  Update TrakBox Keps"}};
}

std::vector<PageLine> userCommandPage(const Config& config)
{
    std::vector<PageLine> lines{{PageLine::kTitle, "User Defined Commands:"}};
    // Holds the configured count within the slots, as it indexes userCommand below; a negative
    // count lists nothing.
    int count = std::clamp<int>(config.userCommandCount, 0, kUserCommandSlots);
    for (int i = 0; i < count; ++i) {
        std::string text = shownText(config.userCommand[static_cast<std::size_t>(i)]);
        // The number is padded to two places, so the texts after F1 and F10 start in the same
        // column.
        lines.push_back({PageLine::kCommand, console::formatLine("F%-2d %s", i + 1, text.c_str())});
    }
    return lines;
}

std::vector<PageLine> pageLines(const Station& station)
{
    std::vector<PageLine> lines;
    switch (station.commandPage) {
    case 0: lines = passPage(station); break;
    case 1: lines = satellitePage(station); break;
    case 2: lines = driverPage(station); break;
    case 3: lines = trakBoxPage(); break;
    default: lines = userCommandPage(station.config); break;
    }
    // Added here for each page, so it follows directly below the last command, whatever the page's
    // length.
    lines.push_back({PageLine::kCommand, "x  E<X>it Quorvel"});
    if (station.commandPage == 2) {
        std::vector<PageLine> tail = kepFileLines(station);
        lines.insert(lines.end(), tail.begin(), tail.end());
    }
    return lines;
}

void clearPageArea(platform::Screen& screen, int backgroundColor)
{
    screen.setTextBackground(backgroundColor);
    // The window confines the clearing to the panel, leaving the window to its right as it is; the
    // whole screen must be set again because later positions count from its corner.
    screen.setWindow(1, kPageTop, kPanelRight, kPageBottom);
    screen.clearWindow();
    screen.wholeScreenWindow();
}

}  // namespace

std::string shownText(std::string_view text)
{
    // A 26-character text loses its first six characters; one of 20 or fewer is returned whole.
    return std::string(text.size() > kPageTextWidth ? text.substr(text.size() - kPageTextWidth) : text);
}

void drawCommandPage(Station& station, int step)
{
    platform::Screen& screen = station.host.screen;
    const Config& c = station.config;
    screen.wholeScreenWindow();
    screen.setTextBackground(c.backgroundColor);
    if (step != 0) {
        int page = station.commandPage + step;
        // Pages count from 0 here and from 1 on the screen: from the last page +1 gives 0, and
        // from page 0 a step of -1 gives the last. One wrap is enough because steps are single.
        station.commandPage = page >= kCommandPages ? 0 : page < 0 ? kCommandPages - 1 : page;
        clearPageArea(screen, c.backgroundColor);
    }
    int next = (station.commandPage + 1) % kCommandPages;
    // This row lies inside the cleared area, so it has to be written again after a page turn.
    writeAt(screen, 1, kPageTop, c.futurePassColor, station.lastRunText);
    writeAt(screen, 1, kPageTop + 1, c.titleColor,
            console::formatLine("Commands Page %1d of 5:", station.commandPage + 1));
    writeAt(screen, 2, kPageTop + 2, c.commandColor, console::formatLine("Tab  go to page %1d of 5", next + 1));
    int row = kFirstPageRow;
    for (const PageLine& line : pageLines(station)) {
        if (!line.text.empty()) {
            bool title = line.kind == PageLine::kTitle;
            writeAt(screen, line.kind == PageLine::kCommand ? 2 : 1, row, title ? c.titleColor : c.commandColor,
                    line.text);
        }
        // Counted for empty texts too, which is how a blank line keeps its row.
        ++row;
    }
    drawLogo(station.host, c, kLogoColumn, kLogoRow, false, c.mycall);
}

void drawStatusLines(Station& station, const std::string& countdown, std::int32_t now)
{
    platform::Screen& screen = station.host.screen;
    const Config& c = station.config;
    screen.wholeScreenWindow();
    screen.setTextBackground(c.backgroundColor);
    std::string name = currentPassName(station);
    std::string next;
    // An empty countdown is tested first, then the marker. Both fixed endings are 11 characters
    // long, so one covers the other when the state changes.
    if (countdown.empty())
        next = console::formatLine("Next: %7s is up NOW! ", name.c_str());
    else if (countdown == std::string(1, kPassDownMarker))
        next = console::formatLine("Next: %7s is down!   ", name.c_str());
    else
        next = console::formatLine("Next: %7s %s", name.c_str(), countdown.c_str());
    writeAt(screen, 1, 2, shownCurrentPassColor(c, station.list), next);

    std::string clock = console::dateText(now);
    // Cuts the date text before the year, or pads a shorter one, so that "UTC" starts at screen
    // column 21. With an offset of +2 the row ends in "UTC+2" and one blank.
    clock.resize(kDateYearColumn, ' ');
    clock += "UTC" + console::formatLine("%+2d", utcOffsetHours(now));
    // Blanks to the panel's edge: a shorter offset text leaves nothing of a longer one behind.
    if (clock.size() < static_cast<std::size_t>(kPanelRight)) clock.resize(kPanelRight, ' ');
    writeAt(screen, 1, 1, c.currentTimeColor, clock);
    drawBorderNotices(station, now);
}

void drawLogo(platform::Host& host, const Config& config, int column, int row, bool framed, std::string_view callText)
{
    platform::Screen& screen = host.screen;
    bool wrap = screen.lineWrap();
    // Keeps text that reaches the right edge from running on into the next row; the caller's
    // setting is put back at the end.
    screen.setLineWrap(false);
    screen.wholeScreenWindow();
    std::string product = console::formatLine("Quorvel %4.3lf", kProgramVersion);
    std::vector<int> capitals;
    for (std::size_t i = 0; i < product.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(product[i]))) {
            // Capitals are drawn two rows high: the lower half replaces the letter here, and its
            // column is kept for the upper half, written in the row above. The product starts at
            // column + 1, hence the same offset.
            product[i] = kCapitalLow;
            capitals.push_back(column + 1 + static_cast<int>(i));
        }
    writeAt(screen, column + 1, row + 2, config.logoColor, product);
    if (framed) {
        // 23 line characters and two corners make a frame 25 columns wide, with its right side at
        // column + 24.
        const std::string horizontal(23, static_cast<char>(196));
        writeAt(screen, column, row, config.logoColor, static_cast<char>(218) + horizontal + static_cast<char>(191));
        for (int r = row + 1; r <= row + 2; ++r) {
            writeAt(screen, column, r, config.logoColor, std::string(1, static_cast<char>(179)));
            writeAt(screen, column + 24, r, config.logoColor, std::string(1, static_cast<char>(179)));
        }
        writeAt(screen, column, row + 3, config.logoColor,
                static_cast<char>(192) + horizontal + static_cast<char>(217));
    } else {
        std::string call(callText);
        writeAt(screen, column + 4, row + 1, config.logoColor, console::formatLine("%8s", call.c_str()));
    }
    for (int capitalColumn : capitals)
        writeAt(screen, capitalColumn, row + 1, config.logoColor, std::string(1, kCapitalHigh));
    // Shares the product's row, starting two columns after a 13-character product text such as one
    // with a version below 10.
    writeAt(screen, column + 15, row + 2, config.logoColor, "de  " + effects::signatureText());
    screen.setLineWrap(wrap);
}

}  // namespace quorvel::scheduler
