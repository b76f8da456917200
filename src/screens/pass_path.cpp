// The path listing; see pass_path.h.
#include "screens/pass_path.h"

#include <algorithm>
#include <string>

#include "console/local_zone.h"
#include "console/time_text.h"
#include "orbit/day_number.h"
#include "orbit/whole_number.h"

namespace quorvel::orbit {

namespace {

constexpr int kHeadingBackground = 1, kHeadingForeground = 14, kListBackground = 0, kListForeground = 2;
constexpr int kCrossedColor = 12, kErrorBackground = 1, kErrorForeground = 12, kErrorTimeoutMs = 2000;
// The list window has 19 rows (6 to 24); 18 path lines leave the last one for the pause prompt.
constexpr int kLinesPerPage = 18;
constexpr int kFullTurn = 360, kHalfTurn = 180;
const char* const kColumnHeading = "Date    Time        Azimuth   Elevation";

void drawListingScreen(platform::Host& host, const console::ConsoleStyle& style, const PathPass& pass, int step)
{
    platform::Screen& screen = host.screen;
    screen.setTextBackground(style.backgroundColor);
    screen.wholeScreenWindow();
    screen.clearWindow();
    console::drawFrame(host, style, 1, 1, 80, 3, kHeadingBackground, kHeadingForeground);
    screen.setWindow(2, 2, 79, 2);
    screen.gotoXY(3, 1);
    // The name is a string_view, which need not end in a null; %s needs one, hence the copy.
    std::string name(pass.name);
    screen.write(console::formatLine("Computing %s path with step size %d seconds", name.c_str(), step));
    console::drawFrame(host, style, 1, 4, 80, 25, kListBackground, kListForeground);
    screen.gotoXY(2, 2);
    screen.write(kColumnHeading);
    screen.setWindow(2, 6, 79, 24);
    screen.clearWindow();
}

void showPrinterError(platform::Host& host, const console::ConsoleStyle& style, const std::string& why)
{
    console::messageBox(host, style, console::formatLine("Cannot print: %s", why.c_str()), console::kMessageTimed,
                        kErrorBackground, kErrorForeground, kErrorTimeoutMs);
}

// Opens the printer for the listing. A failure is reported in a box (which
// clears the screen) and the listing screen is drawn again.
bool openPrinter(platform::Host& host, const console::ConsoleStyle& style, const PathPass& pass, int step,
                 platform::Printer& printer)
{
    std::string why;
    if (printer.open(&why)) return true;
    showPrinterError(host, style, why);
    drawListingScreen(host, style, pass, step);
    return false;
}

std::string pathLine(std::int32_t time, const SatState& state)
{
    console::PassTimeText text = console::formatPassTime(time, {.colon = true, .withDate = true});
    return console::formatLine("%s %s    % 6.1lf    % 6.1lf\r\n", text.date.c_str(), text.time.c_str(), state.azimuth,
                               state.elevation);
}

void waitWithPrompt(platform::Host& host, const char* prompt)
{
    host.screen.write(prompt);
    console::readKey(host);
}

}  // namespace

// Unwraps the azimuth so that a step through north is a small move, not a jump of nearly a full
// turn, then looks for a stop position between the last two samples. This takes the azimuth to
// move at most 180 degrees between samples; a larger swing is read as going the other way round.
// The first sample has no predecessor and cannot cross, and once a crossing is found the answer
// stays true.
bool StopWatch::sample(double azimuth)
{
    int u = truncatedTo<int>(kFullTurn + azimuth);
    if (previous_) {
        // The same direction as the written rule takes it, for any number of turns.
        while (u - *previous_ > kHalfTurn) u -= kFullTurn;
        while (u - *previous_ < -kHalfTurn) u += kFullTurn;
        // Finds the lowest angle from low upwards that equals the stop in some turn. With stop 0,
        // azimuths 350 and 10 give 710 and 370, unwrapped to 730; the first stop from 710 is 720,
        // within 730, so it is crossed. With stop 180 it is 900, so it is not. Both ends count: a
        // sample exactly on the stop is a crossing.
        int low = std::min(*previous_, u), high = std::max(*previous_, u);
        // The remainder of a negative number is negative in C++, so a full turn is added and the
        // remainder taken again to get 0 to 359.
        int firstStopFromLow = low + ((stop_ - low) % kFullTurn + kFullTurn) % kFullTurn;
        if (firstStopFromLow <= high) crossed_ = true;
    }
    previous_ = u;
    return crossed_;
}

PathResult listPassPath(platform::Host& host, const console::ConsoleStyle& style, const KepTable& table,
                        const Site& site, const PathPass& pass, int stepSeconds, bool print, int stopAzimuth,
                        platform::Printer& printer)
{
    platform::Screen& screen = host.screen;
    int step = std::max(stepSeconds, 1);  // a step below 1 second would never reach LOS
    drawListingScreen(host, style, pass, stepSeconds);
    int index = findKepSet(table, pass.lookupName);
    // A set without a usable orbit gives no path and never decides a rotor's way.
    if (index >= 0 && !orbitUsable(table.sets[static_cast<std::size_t>(index)])) index = -1;
    // Returns before the printer is opened, so this path leaves nothing to close.
    if (index < 0) {
        console::closeBox(host, style.backgroundColor, 7);
        console::messageBox(host, style, "Satellte not found in keplerian data file", console::kMessageTimed,
                            kErrorBackground, kErrorForeground, kErrorTimeoutMs);
        return PathResult::NoKepSet;
    }
    // When the printer fails to open, printing stays false, and that also skips the later writes
    // and the close.
    bool printing = print && openPrinter(host, style, pass, stepSeconds, printer);
    if (printing) {
        std::string name(pass.name);
        printer.write(
            console::formatLine("\r\nComputing %s path with step size %d seconds", name.c_str(), stepSeconds));
        printer.write(std::string("\r\n") + kColumnHeading + "\r\n");
    }

    const KepSet& set = table.sets[static_cast<std::size_t>(index)];
    SatelliteOrbit orbit(set, site);
    StopWatch watch(stopAzimuth);
    // Without a stop the watch is never fed, so the result is then Clear whatever the path does.
    bool interactive = stopAzimuth == kNoRotorStop;
    int lines = 0;
    // The counter has 64 bits so that adding the step near the top of the 32-bit range cannot
    // overflow; the cast back fits because t does not exceed LOS. LOS itself is sampled only if
    // the step divides the pass length: 100 seconds at step 30 gives 0, 30, 60 and 90.
    for (std::int64_t t = pass.aos; t <= pass.los; t += step) {
        auto time = static_cast<std::int32_t>(t);
        SatState state = orbit.stateAt(console::dayNumberAt(time));
        // Set before the line is written, so the line that completes the crossing is coloured too,
        // and all after it, since sample stays true.
        if (!interactive && watch.sample(state.azimuth)) screen.setTextColor(kCrossedColor);
        std::string line = pathLine(time, state);
        screen.write(line);
        if (printing) printer.write(line);
        if (interactive && ++lines == kLinesPerPage) {
            waitWithPrompt(host, "Pause... Hit any key to continue");
            screen.write(std::string(33, ' ') + "\r");
            lines = 0;
        }
    }
    if (interactive) waitWithPrompt(host, "Done... Hit any key to continue");
    std::string why;
    // A failed close is only reported; the crossing answer does not depend on the printer.
    if (printing && !printer.close(&why)) showPrinterError(host, style, why);
    console::closeBox(host, style.backgroundColor, 7);
    screen.clearWindow();
    return watch.crossed() ? PathResult::CrossesStop : PathResult::Clear;
}

}  // namespace quorvel::orbit
