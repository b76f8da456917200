// The pass window on the right of the main screen (columns 27 to 80): a
// framed list of passesToDisplay passes from windowTop, coloured by their
// place relative to the current pass and by overlaps, with the satellite
// window's frame below it; moving the current pass; redrawing the whole
// main screen.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "station/config.h"
#include "station/pass_list.h"

namespace quorvel::scheduler {

// The blink attribute bit of a colour.
inline constexpr int kBlinkBit = 128;
// The countdown shown once the current pass's LOS has passed.
inline constexpr char kPassDownMarker = 127;

void drawPassWindow(platform::Host& host, const Config& config, const PassList& list);
// The current pass's colour as shown: the configured one, with the blink
// bit added while the current pass blinks.
int shownCurrentPassColor(const Config& config, const PassList& list);
// False when the pass window fills the screen (passesToDisplay 22) and
// leaves no room for the satellite window below it.
bool satelliteWindowShown(const Config& config);
// The satellite window's heading and frame; offset 23 - passesToDisplay
// below a pass window, 25 when there is none.
void drawSatelliteWindowFrame(platform::Host& host, const Config& config, int offset);

// Moves the current pass by delta within the list and scrolls the window
// to keep it visible. The alarm may sound again for the new current pass
// (alarmDone cleared) and the blink stops. Nothing is
// drawn while the screen saver shows.
void movePassCursor(platform::Host& host, const Config& config, PassList& list, int delta, bool& alarmDone,
                    bool saverShowing);

// The parts of the main screen that other modules draw, in the order
// redrawMainScreen draws them. The loop and the commands each have theirs.
class MainScreenParts {
public:
    virtual ~MainScreenParts() = default;
    virtual void drawCommandPage() = 0;      // in place, with the "Last:" line
    virtual void drawRotorBox() = 0;         // at column 1, row 20
    virtual void drawSatelliteWindow() = 0;  // its content when shown; the frame comes with the pass window
    virtual void drawStatusLines(const std::string& countdown) = 0;  // clock and "Next:" lines
};

// Hides the cursor, clears the screen in backgroundColor when asked, draws
// the pass window and the other parts, and the status lines with the
// countdown to the current pass's AOS (kPassDownMarker once its LOS is past).
void redrawMainScreen(platform::Host& host, const Config& config, const PassList& list, std::int32_t now,
                      MainScreenParts& parts, bool clearFirst);

// The whole screen cleared in the background colour.

// The countdown text of the status lines for the current pass.
std::string currentPassCountdown(const PassList& list, std::int32_t now);

}  // namespace quorvel::scheduler
