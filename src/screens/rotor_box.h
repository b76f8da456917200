// The rotor box: four rows, 26 columns, showing where the rotor points and
// what it follows (column 1, row 20 of the main screen; column 27, row 8
// during the park wait).
#pragma once

#include "host/host.h"
#include "tracking/resident_drivers.h"

namespace quorvel::scheduler {

// Draws the box with its top-left corner at column x, row y (screen
// coordinates) in the colour, and leaves the cursor at column x, row y + 3.
void showRotorBox(platform::Host& host, int color, int x, int y, const tracking::RotorBoxView& view);
// Blanks the box's place, in the colours it was drawn in.
void clearRotorBox(platform::Host& host, int color, int x, int y);

}  // namespace quorvel::scheduler
